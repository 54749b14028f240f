#pragma once
// Resizing the overlay when its page opens or closes a side panel or changes height,
// in logical pixels: the window grows to the left for the left panel, grows upward for
// the bottom positions, and stays on its display.

#include <optional>

#include "config/settings.h"
#include "error/app_error.h"
#include "overlay/overlay_control.h"
#include "pipeline/overlay_geometry.h"
#include "platform/desktop_geometry.h"

namespace tavrin::overlay {

inline constexpr double min_content_height = 64;
inline constexpr double max_content_height = 640;
// Room the page keeps below its content.
inline constexpr double height_padding = 16;

struct ResizeRequest {
  double height = 0;
  bool left = false;
  bool right = false;
};

// Where the overlay stands now, logical.
struct OverlayFrame {
  double x = 0;
  double y = 0;
  double height = 0;
  // The display it is on, when known.
  std::optional<platform::LogicalRect> display;
};

struct ResizePlan {
  double width = 0;
  double height = 0;
  double x = 0;
  double y = 0;
  // Half a pixel or less is not worth a move.
  bool move = false;

  bool operator==(const ResizePlan&) const = default;
};

ResizePlan plan_overlay_resize(const OverlayFrame& frame, const ResizeRequest& request, bool left_panel_before,
                               OverlayPosition position);

// The overlay window's operations that resizing needs.
class ResizableOverlay {
 public:
  virtual ~ResizableOverlay() = default;
  virtual Result<double> scale_factor() = 0;
  // Physical pixels.
  virtual Result<platform::LogicalRect> outer_frame() = 0;
  // Physical pixels; none when the window is on no display.
  virtual Result<std::optional<platform::LogicalRect>> current_display() = 0;
  virtual Result<void> set_logical_size(double width, double height) = 0;
  virtual Result<void> set_logical_position(double x, double y) = 0;
};

// The resize_overlay command once the overlay exists: "that size is not a number" for a
// height that is not finite, framework failures with their texts.
Result<void> resize_overlay(OverlayControl& control, ResizableOverlay& window, const ResizeRequest& request,
                            OverlayPosition position);

}  // namespace tavrin::overlay
