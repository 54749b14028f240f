#pragma once
// The desktop features of the shell put together: global shortcuts, the overlay and the
// tray panel with their windows, the focus watcher, the system probe and the capture
// road's desktop side. Built on the main thread before the set-up step runs; the set-up
// step calls its parts in order, and the commands find it among the registered states.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/app.h"
#include "lib/setup.h"
#include "overlay/desktop_overlay.h"
#include "overlay/overlay_control.h"
#include "runtime/main_thread_call.h"
#include "pipeline/capture_context.h"
#include "platform/global_shortcuts.h"
#include "platform/tray_icon.h"
#include "shortcuts/close_overlay_keys.h"
#include "state/app_state.h"
#include "system/probe.h"
#include "tray/panel_control.h"

namespace tavrin {

struct ShellFeaturePlatform {
  platform::GlobalShortcuts& shortcuts;
  platform::MainLoopTimers& timers;
  const platform::ScreenSource& screen;
  platform::Pointer& pointer;
  platform::ForegroundWindowQuery& foreground;
  platform::ProcessList& processes;
  std::function<Result<std::unique_ptr<platform::TrayIcon>>(platform::TrayClickHandler)> create_tray_icon;
  // The recognition pass, given the state (the capture road's).
  std::function<Result<CaptureResult>(AppState&, std::int32_t x, std::int32_t y)> recognize;
};

inline constexpr std::string_view panel_label = "panel";

class ShellFeatures {
 public:
  // On the main thread.
  ShellFeatures(App& app, ShellFeaturePlatform platform);
  ShellFeatures(const ShellFeatures&) = delete;
  ShellFeatures& operator=(const ShellFeatures&) = delete;

  // Fills the set-up parts that these features provide.
  void add_setup_parts(SetupParts& parts);

  // After the set-up step registered AppState.
  AppState& state();
  overlay::OverlayControl& overlay_control() { return control_; }
  tray::PanelControl& panel() { return panel_; }
  system::Probe& probe() { return *probe_; }
  overlay::DesktopCaptureShell& capture_shell() { return *capture_shell_; }
  const platform::ScreenSource& screen() const { return platform_.screen; }

  std::vector<std::string> register_global_shortcuts();
  void hide_overlay() { capture_shell_->hide_overlay(); }
  void request_capture();

  // The panel window when it exists.
  tray::PanelWindow* panel_window();
  tray::DisplayAtPoint display_at() const;
  void on_tray_click(const platform::TrayIconClick& click);

 private:
  Result<void> create_panel_window();
  Result<void> start_focus_watcher();
  std::shared_ptr<pipeline::CaptureContext> capture_context();

  App& app_;
  ShellFeaturePlatform platform_;
  runtime::MainThreadCaller main_;
  shortcuts::CloseOverlayKeys close_keys_;
  overlay::OverlayControl control_;
  tray::PanelControl panel_;
  std::shared_ptr<system::Probe> probe_;
  std::unique_ptr<overlay::DesktopCaptureShell> capture_shell_;
  std::unique_ptr<platform::TrayIcon> tray_icon_;
  std::unique_ptr<tray::PanelWindow> panel_window_;
  std::shared_ptr<pipeline::CaptureContext> capture_;
};

}  // namespace tavrin
