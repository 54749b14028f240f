/*
 * Gives commands a complete set of controls in which lookups come back empty and actions leave a
 * trace in public atomics. The overlay control, panel control and probe are real objects, and the
 * probe is built on the empty screen and process sources. Code that asks for an existing window
 * gets a null pointer and so takes its path for no window.
 */
#pragma once
// Desktop controls for command tests that do not reach the desktop: no displays, no
// processes, no overlay or panel window, and every action only counted.

#include <atomic>
#include <string>
#include <vector>

#include "commands/desktop_controls.h"

namespace tavrin::testing {

class NoDisplays final : public platform::ScreenSource {
 public:
  // Listing succeeds with no entries, whereas capture fails; callers meet both the empty and the
  // error case.
  Result<std::vector<Result<DisplayInfo>>> displays() const override { return std::vector<Result<DisplayInfo>>(); }
  Result<RgbaImage> capture(const DisplayInfo&, const Rect&) const override { return fail(AppError::no_display()); }
};

class NoProcesses final : public platform::ProcessList {
 public:
  Result<std::vector<std::vector<std::string>>> process_names() override {
    return std::vector<std::vector<std::string>>();
  }
};

class IdleDesktopControls final : public commands::DesktopControls {
 public:
  overlay::OverlayControl& overlay_control() override { return control_; }
  overlay::ResizableOverlay* existing_overlay() override { return nullptr; }
  void hide_overlay() override { ++hides; }
  tray::PanelControl& panel() override { return panel_; }
  tray::PanelWindow* panel_window() override { return nullptr; }
  tray::DisplayAtPoint display_at() const override {
    // The function captures nothing, so it may outlive this object.
    return
        [](double, double) -> Result<std::optional<tray::PanelDisplay>> { return std::optional<tray::PanelDisplay>(); };
  }
  std::vector<std::string> register_global_shortcuts() override {
    ++registrations;
    return {};
  }
  // Keeps the latest state rather than a count.
  void pause_global_shortcuts(bool paused) override { shortcuts_paused = paused; }
  void request_capture() override { ++captures; }
  system::Probe& probe() override { return probe_; }
  const platform::ScreenSource& screen() const override { return screen_; }

  std::atomic<int> hides{0};
  std::atomic<int> registrations{0};
  std::atomic<int> captures{0};
  std::atomic<bool> shortcuts_paused{false};

 private:
  NoDisplays screen_;
  NoProcesses processes_;
  overlay::OverlayControl control_;
  tray::PanelControl panel_;
  // Members are built in the order they are declared, so screen_ and processes_ must stay above
  // the probe that is made from them.
  system::Probe probe_{screen_, processes_};
};

}  // namespace tavrin::testing
