/*
 * Does the integer and floating-point arithmetic that picks a display and fits a capture rectangle
 * onto it. A display is found by id or by the point it holds, then the rectangle is placed on its
 * bounds, and the cursor can be expressed relative to the result. Sums and differences of
 * coordinates are formed in 64 bits and narrowed at the end, so extreme desktop positions saturate
 * instead of wrapping.
 */
#include "capture/geometry.h"

#include <algorithm>
#include <limits>

namespace tavrin {
namespace {

std::int32_t saturate_i32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// clamp(value, 0, high) where high may be below 0 only through a caller fault; 0 wins then.
std::int64_t clamp_offset(std::int64_t value, std::int64_t high) {
  return std::max<std::int64_t>(0, std::min(value, high));
}

}  // namespace

bool rect_contains(const Rect& bounds, double x, double y) {
  // Widening before the addition matters: a signed 32-bit x plus an unsigned width can exceed
  // either type.
  const std::int32_t right = saturate_i32(std::int64_t{bounds.x} + bounds.width);
  const std::int32_t bottom = saturate_i32(std::int64_t{bounds.y} + bounds.height);
  return bounds.x <= x && x < right && bounds.y <= y && y < bottom;
}

namespace {

// With x = 1920, width = 2880 and scale 1.5, the display covers logical x from 1280 up to, but not
// including, 3200.
bool holds_logical_point(const DisplayInfo& display, double x, double y) {
  const double s = display.scale_factor > 0 ? display.scale_factor : 1.0;
  const double left = display.bounds.x / s;
  const double top = display.bounds.y / s;
  return x >= left && y >= top && x < left + display.bounds.width / s && y < top + display.bounds.height / s;
}

bool holds_point(const DisplayInfo& display, double x, double y, PointUnits units) {
  return units == PointUnits::Logical ? holds_logical_point(display, x, y) : rect_contains(display.bounds, x, y);
}

}  // namespace

std::optional<DisplayInfo> display_under(const std::vector<DisplayInfo>& displays, double x, double y,
                                         PointUnits units) {
  auto under =
      std::find_if(displays.begin(), displays.end(), [&](const DisplayInfo& d) { return holds_point(d, x, y, units); });
  if (under != displays.end()) return *under;
  return std::nullopt;
}

Result<std::optional<DisplayInfo>> display_under(const platform::ScreenSource& screen, double x, double y,
                                                 PointUnits units) {
  auto listed = screen.displays();
  if (!listed) return fail(AppError::runtime(listed.error().log_text()));
  for (const auto& display : *listed) {
    if (display && holds_point(*display, x, y, units)) return std::optional<DisplayInfo>(*display);
  }
  // A point outside the displays is a success holding none, distinct from the failure returned
  // when listing fails.
  return std::optional<DisplayInfo>();
}

std::optional<DisplayInfo> choose_display(const std::vector<DisplayInfo>& displays,
                                          std::optional<std::uint32_t> display_id, std::int32_t cursor_x,
                                          std::int32_t cursor_y) {
  // An id that is not listed falls through to the cursor search, which uses physical units by
  // default.
  if (display_id) {
    auto by_id =
        std::find_if(displays.begin(), displays.end(), [&](const DisplayInfo& d) { return d.id == *display_id; });
    if (by_id != displays.end()) return *by_id;
  }
  return display_under(displays, cursor_x, cursor_y);
}

Result<Rect> place_region(const DisplayInfo& display, std::uint32_t width, std::uint32_t height, std::int32_t cursor_x,
                          std::int32_t cursor_y) {
  const Rect& bounds = display.bounds;
  // Cutting the size first keeps the upper limits passed to clamp_offset from going below 0.
  const std::uint32_t w = std::min(width, bounds.width);
  const std::uint32_t h = std::min(height, bounds.height);
  // Offsets are relative to the display until the final return. For a display at x = 1920 and 1920
  // wide, a width of 400 and a cursor at 3800, the centred offset 1680 is cut to 1520, giving x =
  // 3440 and a right edge at 3840.
  const std::int64_t left =
      clamp_offset(std::int64_t{cursor_x} - bounds.x - std::int64_t{w / 2}, std::int64_t{bounds.width} - w);
  const std::int64_t top =
      clamp_offset(std::int64_t{cursor_y} - bounds.y - std::int64_t{h / 2}, std::int64_t{bounds.height} - h);
  // Catches a zero in the requested size as well as in the display's bounds.
  if (w == 0 || h == 0) return fail(AppError::empty_region());
  return Rect{saturate_i32(bounds.x + left), saturate_i32(bounds.y + top), w, h};
}

RegionPoint cursor_in_region(const Rect& region, std::int32_t cursor_x, std::int32_t cursor_y) {
  // The cursor is off-centre when the region was slid inward: 3800 in a region starting at 3440
  // gives 360, not 200.
  const std::int64_t x = std::clamp<std::int64_t>(std::int64_t{cursor_x} - region.x, 0, region.width);
  const std::int64_t y = std::clamp<std::int64_t>(std::int64_t{cursor_y} - region.y, 0, region.height);
  return {saturate_i32(x), saturate_i32(y)};
}

}  // namespace tavrin
