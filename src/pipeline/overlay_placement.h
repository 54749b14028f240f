#pragma once
// Where the overlay goes on the display under the cursor, in physical pixels.

#include "config/settings.h"
#include "error/app_error.h"
#include "pipeline/capture_desktop.h"
#include "pipeline/overlay_geometry.h"

namespace tavrin::pipeline {

struct OverlayPoint {
  double x = 0;
  double y = 0;

  bool operator==(const OverlayPoint&) const = default;
};

// The top-left corner for an overlay of w by h physical pixels.
OverlayPoint place_overlay(OverlayPosition position, const platform::DisplayRect& display, double w, double h);

// Moves the window to the rounded point, reads its position back and, when the window
// ended up elsewhere, sets it once more.
Result<void> set_physical_position(OverlayWindow& window, OverlayPoint point);

}  // namespace tavrin::pipeline
