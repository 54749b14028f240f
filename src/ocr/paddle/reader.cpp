#include "ocr/paddle/reader.h"

#include "ocr/paddle/detection.h"
#include "ocr/paddle/recognition.h"

namespace tavrin::paddle {

Result<std::vector<OcrLine>> read_lines(const OcrEngine& engine, const RgbImage& region) {
  auto boxes = detect_text(engine, region);
  if (!boxes) return fail(boxes.error());
  return recognize_text(engine, region, *boxes);
}

}  // namespace tavrin::paddle
