/*
 * Carries each panel operation to the main thread and hands its result back, converting between
 * the window's physical pixels and the logical ones that callers use.
 */
#include "tray/desktop_panel_window.h"

#include <cmath>
#include <string>

namespace tavrin::tray {

platform::WindowSpec panel_window_spec() {
  platform::WindowSpec spec;
  spec.label = std::string(panel_label);
  spec.page = "panel.html";
  spec.title = "Tavrin";
  spec.size = {panel_width, panel_default_height};
  spec.resizable = true;
  spec.visible = false;
  spec.transparent = true;
  spec.decorations = false;
  spec.always_on_top = true;
  spec.focus = true;
  spec.skip_taskbar = true;
  spec.shadow = false;
  return spec;
}

Result<bool> DesktopPanelWindow::is_visible() {
  // The lambda captures by reference, here and below, so it must have finished when the call
  // returns.
  return main_.call([&] { return window_.is_visible(); });
}

Result<void> DesktopPanelWindow::hide() {
  return main_.call([&] { return window_.hide(); });
}

Result<void> DesktopPanelWindow::show() {
  return main_.call([&] { return window_.show(); });
}

Result<void> DesktopPanelWindow::set_focus() {
  return main_.call([&] { return window_.set_focus(); });
}

Result<double> DesktopPanelWindow::logical_inner_height() {
  return main_.call([&]() -> Result<double> {
    auto size = window_.inner_size();
    if (!size) return fail(size.error());
    auto scale = window_.scale_factor();
    // An unreadable or non-positive scale counts as 1. A height of 208 physical pixels at scale 2
    // gives 104.
    return double(size->height) / (scale && *scale > 0 ? *scale : 1.0);
  });
}

Result<void> DesktopPanelWindow::set_logical_size(double width, double height) {
  return main_.call([&] { return window_.set_size({width, height}); });
}

Result<void> DesktopPanelWindow::set_logical_position(double x, double y) {
  return main_.call([&]() -> Result<void> {
    auto scale = window_.scale_factor();
    double s = scale && *scale > 0 ? *scale : 1.0;
    // The position is given in physical pixels, rounded to the nearest: x = 100.3 at scale 1.5 is
    // 150.45 and becomes 150. The size above is passed on unscaled.
    return window_.set_position(
        {static_cast<std::int32_t>(std::lround(x * s)), static_cast<std::int32_t>(std::lround(y * s))});
  });
}

}  // namespace tavrin::tray
