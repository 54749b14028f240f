#include "ocr/paddle/reader.h"

#include <algorithm>

#include "ocr/paddle/detection.h"
#include "ocr/paddle/recognition.h"

namespace tavrin::paddle {
namespace {

// The detector misses some lines at its usual enlargement, mostly large or light text
// over busy scenery, that it finds when the region is enlarged half as much.
constexpr float second_look_scale = 0.5f;

bool holds(const Rect& box, RegionPoint point) { return rect_contains(box, point.x, point.y); }

bool any_holds(const std::vector<Rect>& boxes, RegionPoint point) {
  return std::any_of(boxes.begin(), boxes.end(), [&](const Rect& box) { return holds(box, point); });
}

// The text boxes, and when none holds the cursor, those of a second look at a smaller
// enlargement that do: the line pointed at is the one that must not be missed.
Result<std::vector<Rect>> boxes_around(const OcrEngine& engine, const RgbImage& region, RegionPoint cursor) {
  auto boxes = detect_text(engine, region);
  if (!boxes || any_holds(*boxes, cursor)) return boxes;
  const float usual = detection_scale(region.width, region.height, engine.detector_config());
  auto again = detect_text(engine, region, std::max(1.0f, usual * second_look_scale));
  if (!again) return fail(again.error());
  std::copy_if(again->begin(), again->end(), std::back_inserter(*boxes),
               [&](const Rect& box) { return holds(box, cursor); });
  return boxes;
}

}  // namespace

Result<std::vector<OcrLine>> read_lines(const OcrEngine& engine, const RgbImage& region, RegionPoint cursor) {
  auto boxes = boxes_around(engine, region, cursor);
  if (!boxes) return fail(boxes.error());
  return recognize_text(engine, region, *boxes, cursor);
}

}  // namespace tavrin::paddle
