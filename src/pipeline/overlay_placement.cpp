/*
 * Computes the overlay's corner from the display's rectangle and scale, and applies such a point
 * to the window in whole pixels.
 */
#include "pipeline/overlay_placement.h"

#include "pipeline/pixel_rounding.h"

namespace tavrin::pipeline {

// With a 1920 by 1080 display at (0, 0), scale 1.5 and a 624 by 168 overlay, the margin is 36, so
// BottomRight gives (1260, 876). Top placements give y = -12.
OverlayPoint place_overlay(OverlayPosition position, const platform::DisplayRect& display, double w, double h) {
  const double s = display.scale;
  const double margin = overlay_geometry::edge_margin * s;
  const double centre_x = display.x + (display.width - w) / 2;
  const double left_x = display.x + margin;
  const double right_x = display.x + display.width - w - margin;
  const double top_y = display.y - overlay_geometry::top_overhang * s;
  const double bottom_y = display.y + display.height - h - margin;
  switch (position) {
    case OverlayPosition::Center:
      return {centre_x, display.y + (display.height - h) / 2};
    case OverlayPosition::TopCenter:
      return {centre_x, top_y};
    case OverlayPosition::BottomCenter:
      return {centre_x, bottom_y};
    case OverlayPosition::TopLeft:
      return {left_x, top_y};
    case OverlayPosition::TopRight:
      return {right_x, top_y};
    case OverlayPosition::BottomLeft:
      return {left_x, bottom_y};
    case OverlayPosition::BottomRight:
      return {right_x, bottom_y};
  }
  // A value that matches no case is placed at the top centre.
  return {centre_x, top_y};
}

Result<void> set_physical_position(OverlayWindow& window, OverlayPoint point) {
  const platform::WindowPosition wanted{round_to_pixel(point.x), round_to_pixel(point.y)};
  if (auto moved = window.set_position(wanted); !moved) return moved;
  auto actual = window.outer_position();
  if (!actual) return fail(actual.error());
  // The comparison is between whole pixels, so rounding alone causes no second move. The second
  // attempt is not read back; its own result is returned.
  if (*actual != wanted) return window.set_position(wanted);
  return {};
}

}  // namespace tavrin::pipeline
