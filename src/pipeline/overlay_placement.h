#pragma once
// Where the overlay goes on the display under the cursor, in physical pixels.

#include "config/settings.h"
#include "error/app_error.h"
#include "pipeline/capture_desktop.h"

namespace tavrin::pipeline {

// Fixed overlay geometry in logical pixels; physical values are these times the scale.
namespace overlay_geometry {
inline constexpr double width = 416;
inline constexpr double height = 112;
inline constexpr double edge_margin = 24;
// Top placements stand this far above the display's top edge.
inline constexpr double top_overhang = 8;
inline constexpr double left_panel_shift = 370;
}  // namespace overlay_geometry

struct OverlayPoint {
  double x = 0;
  double y = 0;

  bool operator==(const OverlayPoint&) const = default;
};

// The top-left corner for an overlay of w by h physical pixels.
OverlayPoint place_overlay(OverlayPosition position, const DisplayRect& display, double w, double h);

// Moves the window to the rounded point, reads its position back and, when the window
// ended up elsewhere, sets it once more.
Result<void> set_physical_position(OverlayWindow& window, OverlayPoint point);

}  // namespace tavrin::pipeline
