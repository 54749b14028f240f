#pragma once
// The tray panel's window on the real window host: built hidden, undecorated and above
// the others, and driven from any thread through the main thread in logical pixels.

#include <string_view>

#include "platform/window.h"
#include "runtime/main_thread_call.h"
#include "tray/panel_control.h"

namespace tavrin::tray {

inline constexpr std::string_view panel_label = "panel";

// The panel window as it is built: hidden, resizable, transparent, above, out of the task
// bar, focused when shown.
platform::WindowSpec panel_window_spec();

class DesktopPanelWindow final : public PanelWindow {
 public:
  DesktopPanelWindow(runtime::MainThreadCaller& main, platform::Window& window) : main_(main), window_(window) {}

  Result<bool> is_visible() override;
  Result<void> hide() override;
  Result<void> show() override;
  Result<void> set_focus() override;
  Result<double> logical_inner_height() override;
  Result<void> set_logical_size(double width, double height) override;
  Result<void> set_logical_position(double x, double y) override;

 private:
  runtime::MainThreadCaller& main_;
  platform::Window& window_;
};

}  // namespace tavrin::tray
