/*
 * Toggles the panel on tray clicks and keeps it anchored as its height changes. A click hides a
 * visible panel, or else stores the icon's rectangle, places the panel and shows it; later resizes
 * place it again from that rectangle. The time of the last hide and the rectangle each have their
 * own mutex.
 */
#include "tray/panel_control.h"

#include <algorithm>
#include <cmath>

#include "diagnostics/log.h"

namespace tavrin::tray {
namespace {

constexpr std::string_view log_target = "jix_lumiro_lib::tray";

}  // namespace

void PanelControl::hide_panel(PanelWindow* panel) {
  if (!panel) return;
  // A failed hide leaves the time alone, so it does not make the next click be ignored.
  if (!panel->hide()) return;
  std::lock_guard lock(hide_mutex_);
  last_hide_ = clock_();
}

bool PanelControl::hidden_just_now() {
  std::lock_guard lock(hide_mutex_);
  // A click on the icon can first take the focus from the panel and so hide it; without this guard
  // the same click would reopen it. After a hide at 1000 ms, a click at 1249 is ignored and one at
  // 1250 opens.
  return last_hide_ && clock_() - *last_hide_ < reopen_guard;
}

std::optional<platform::LogicalRect> PanelControl::last_tray_rect() const {
  std::lock_guard lock(rect_mutex_);
  return last_rect_;
}

void PanelControl::on_tray_click(const TrayContext& context, const TrayClick& click) {
  double f = context.primary_scale ? context.primary_scale() : 1;
  // Written as a negation so that NaN also becomes 1.
  if (!(f > 0)) f = 1;
  auto panel = context.panel();
  if (!panel) {
    diagnostics::error(log_target, "tray panel failed: " + panel.error().log_text());
    return;
  }
  auto visible = (*panel)->is_visible();
  if (visible && *visible) {
    hide_panel(*panel);
    return;
  }
  if (hidden_just_now()) return;

  TrayClick logical = click;
  if (click.in_physical_pixels) {
    logical.icon = {click.icon.x / f, click.icon.y / f, click.icon.width / f, click.icon.height / f};
  }
  if (auto opened = open_beside(context, **panel, logical); !opened) {
    diagnostics::error(log_target, "tray panel failed: " + opened.error().log_text());
  }
}

Result<void> PanelControl::open_beside(const TrayContext& context, PanelWindow& panel, const TrayClick& click) {
  {
    // The lock ends with this block and is not held during the window calls.
    std::lock_guard lock(rect_mutex_);
    last_rect_ = click.icon;
  }
  auto height = panel.logical_inner_height();
  double panel_height = height ? *height : panel_default_height;
  auto at = panel_position(context.display_at, click.icon, panel_height);
  if (!at) return fail(at.error());
  // Moved before it is shown, so it does not appear at its old place first.
  if (auto moved = panel.set_logical_position(at->x, at->y); !moved) return moved;
  if (auto shown = panel.show(); !shown) return shown;
  return panel.set_focus();
}

Result<void> PanelControl::resize_panel(PanelWindow* panel, double height, const DisplayAtPoint& display_at) {
  if (!std::isfinite(height)) return fail(AppError::runtime("that size is not a number"));
  if (!panel) return {};
  double h = std::clamp(height, panel_min_height, panel_max_height);
  if (auto sized = panel->set_logical_size(panel_width, h); !sized) return sized;
  auto rect = last_tray_rect();
  if (!rect) return {};
  // Uses the new height: above an icon at y = 1000, growing from 104 to 200 moves the top from 894
  // to 798.
  auto at = panel_position(display_at, *rect, h);
  if (!at) return fail(at.error());
  return panel->set_logical_position(at->x, at->y);
}

}  // namespace tavrin::tray
