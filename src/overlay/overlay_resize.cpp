/*
 * Plans the overlay's new frame and applies it. resize_overlay() divides the window's physical
 * geometry by the scale, lets plan_overlay_resize() compute the frame without side effects, then
 * sets the size and, if needed, the position.
 */
#include "overlay/overlay_resize.h"

#include <algorithm>
#include <cmath>

namespace tavrin::overlay {
namespace {

using pipeline::overlay_geometry::side_panel_width;
using pipeline::overlay_geometry::top_overhang;

bool grows_upward(OverlayPosition position) {
  return position == OverlayPosition::BottomCenter || position == OverlayPosition::BottomLeft ||
         position == OverlayPosition::BottomRight;
}

platform::LogicalRect divided(const platform::LogicalRect& rect, double scale) {
  return {rect.x / scale, rect.y / scale, rect.width / scale, rect.height / scale};
}

}  // namespace

ResizePlan plan_overlay_resize(const OverlayFrame& frame, const ResizeRequest& request, bool left_panel_before,
                               OverlayPosition position) {
  double shift_before = left_panel_before ? side_panel_width : 0;
  double shift_now = request.left ? side_panel_width : 0;
  ResizePlan plan;
  plan.width = pipeline::overlay_geometry::width + (request.left ? side_panel_width : 0) +
               (request.right ? side_panel_width : 0);
  // The limits apply to the content alone: a request of 700 gives 640 + 16 = 656, one of 10 gives
  // 64 + 16 = 80.
  plan.height = std::clamp(request.height, min_content_height, max_content_height) + height_padding;
  // Keeps the content still on screen: if a panel were 300 wide, opening the left one at x = 500
  // gives 200, and closing it gives 500 again.
  plan.x = frame.x + shift_before - shift_now;
  // Bottom positions hold the lower edge: y = 500 and height 200 growing to 300 gives y = 400.
  plan.y = grows_upward(position) ? frame.y + frame.height - plan.height : frame.y;
  if (frame.display) {
    const platform::LogicalRect& d = *frame.display;
    // The left edge wins over the right edge.
    plan.x = std::max(std::min(plan.x, d.x + d.width - plan.width), d.x);
    // The window may stand top_overhang above the display, and that upper limit wins when it is
    // too tall to fit.
    plan.y = std::max(std::min(plan.y, d.y + d.height - plan.height), d.y - top_overhang);
  }
  plan.move = std::abs(plan.x - frame.x) > 0.5 || std::abs(plan.y - frame.y) > 0.5;
  return plan;
}

Result<void> resize_overlay(OverlayControl& control, ResizableOverlay& window, const ResizeRequest& request,
                            OverlayPosition position) {
  // NaN would pass through std::clamp, so it is refused before any flag or window changes.
  if (!std::isfinite(request.height)) return fail(AppError::runtime("that size is not a number"));
  auto scale = window.scale_factor();
  if (!scale) return fail(scale.error());
  double s = *scale > 0 ? *scale : 1;
  auto outer = window.outer_frame();
  if (!outer) return fail(outer.error());
  auto display = window.current_display();
  if (!display) return fail(display.error());

  platform::LogicalRect logical = divided(*outer, s);
  OverlayFrame frame{logical.x, logical.y, logical.height, std::nullopt};
  if (*display) frame.display = divided(**display, s);
  ResizePlan plan = plan_overlay_resize(frame, request, control.left_panel(), position);

  // Stored only after planning, which needs the previous left-panel flag.
  control.set_left_panel(request.left);
  control.set_side_panel_open(request.left || request.right);
  if (auto sized = window.set_logical_size(plan.width, plan.height); !sized) return fail(sized.error());
  if (plan.move) {
    if (auto moved = window.set_logical_position(plan.x, plan.y); !moved) return fail(moved.error());
  }
  return {};
}

}  // namespace tavrin::overlay
