#include "ocr/paddle/reader.h"

#include "ocr/paddle/detection.h"
#include "ocr/paddle/recognition.h"
#include "ocr/roster.h"
#include "ocr/username.h"

namespace tavrin::paddle {

Result<RegionReading> read_region(const OcrEngine& engine, const RgbImage& region, RegionPoint cursor,
                                  const std::vector<std::string>& roster) {
  auto boxes = detect_text(engine, region);
  if (!boxes) return fail(boxes.error());
  auto lines = recognize_text(engine, region, *boxes);
  if (!lines) return fail(lines.error());
  RegionReading reading{std::move(*lines), {}};
  reading.candidates = collect_candidates(name_entries(reading.lines), region.width, region.height, cursor);
  apply_roster(reading.candidates, roster);
  return reading;
}

}  // namespace tavrin::paddle
