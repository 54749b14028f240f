#pragma once
// The desktop features put together: global shortcuts, the overlay and the tray panel
// with their windows, the focus watcher, the system probe and the capture road's desktop
// side. Built on the main thread before the set-up step runs; the set-up step runs their
// steps in order, and the command table is handed them as its desktop controls.

#include <memory>
#include <string>
#include <vector>

#include "commands/desktop_controls.h"
#include "lib/app.h"
#include "lib/setup.h"
#include "overlay/desktop_overlay.h"
#include "overlay/overlay_control.h"
#include "overlay/overlay_visibility.h"
#include "pipeline/capture_context.h"
#include "pipeline/recognition_pass.h"
#include "platform/global_shortcuts.h"
#include "platform/tray_icon.h"
#include "runtime/main_thread_call.h"
#include "shortcuts/widget_keys.h"
#include "state/app_state.h"
#include "system/probe.h"
#include "tray/panel_control.h"

namespace tavrin {

// The platform's side of the desktop features, and where the capture reads from.
struct DesktopPlatform {
  platform::GlobalShortcuts& shortcuts;
  platform::MainLoopTimers& timers;
  const platform::ScreenSource& screen;
  platform::Pointer& pointer;
  platform::ForegroundWindowQuery& foreground;
  platform::ProcessList& processes;
  std::function<Result<std::unique_ptr<platform::TrayIcon>>(platform::TrayClickHandler)> create_tray_icon;
  const pipeline::RecognitionSources& recognition;
};

class DesktopFeatures final : public commands::DesktopControls {
 public:
  // On the main thread.
  DesktopFeatures(App& app, DesktopPlatform platform);
  DesktopFeatures(const DesktopFeatures&) = delete;
  DesktopFeatures& operator=(const DesktopFeatures&) = delete;

  // Fills the set-up steps that these features provide.
  void add_setup_steps(SetupSteps& steps);

  overlay::OverlayControl& overlay_control() override { return control_; }
  overlay::ResizableOverlay* existing_overlay() override { return overlay_->existing_overlay(); }
  void hide_overlay() override { overlay_->hide_overlay(); }
  tray::PanelControl& panel() override { return panel_; }
  tray::PanelWindow* panel_window() override;
  tray::DisplayAtPoint display_at() const override;
  // After the set-up step made AppState.
  std::vector<std::string> register_global_shortcuts() override;
  void pause_global_shortcuts(bool paused) override;
  void request_capture() override;
  system::Probe& probe() override { return probe_; }
  const platform::ScreenSource& screen() const override { return platform_.screen; }

 private:
  AppState& state();
  void on_tray_click(const platform::TrayIconClick& click);
  Result<void> create_panel_window();
  Result<void> start_focus_watcher();
  // Main thread: every hot key given back, the widget keys forgotten.
  void give_back_shortcuts();
  // Built on first use, once the set-up step made AppState and History.
  std::shared_ptr<pipeline::CaptureContext> capture_context();

  App& app_;
  DesktopPlatform platform_;
  runtime::MainThreadCaller main_;
  shortcuts::WidgetKeys widget_keys_;
  // Main thread only: a key recorder records.
  bool shortcuts_paused_ = false;
  overlay::OverlayControl control_;
  overlay::OverlayVisibility overlay_visibility_;
  tray::PanelControl panel_;
  system::Probe probe_;
  std::unique_ptr<overlay::DesktopOverlay> overlay_;
  std::unique_ptr<platform::TrayIcon> tray_icon_;
  std::unique_ptr<tray::PanelWindow> panel_window_;
  std::unique_ptr<pipeline::RecognitionPass> recognition_;
  std::shared_ptr<pipeline::CaptureContext> capture_;
};

}  // namespace tavrin
