#pragma once
// The desktop features that the page commands drive: the overlay, the tray panel, the
// global shortcuts, the capture and the system probe. Built before the set-up step runs.

#include <string>
#include <vector>

#include "overlay/overlay_control.h"
#include "overlay/overlay_resize.h"
#include "platform/screen_source.h"
#include "system/probe.h"
#include "tray/panel_control.h"

namespace tavrin::commands {

class DesktopControls {
 public:
  virtual ~DesktopControls() = default;

  virtual overlay::OverlayControl& overlay_control() = 0;
  // The overlay window when it exists, without building it.
  virtual overlay::ResizableOverlay* existing_overlay() = 0;
  // Advances the generation, hides the overlay when it exists, clears the left panel.
  virtual void hide_overlay() = 0;

  virtual tray::PanelControl& panel() = 0;
  // The panel window when it exists.
  virtual tray::PanelWindow* panel_window() = 0;
  virtual tray::DisplayAtPoint display_at() const = 0;

  // Registers the shortcuts of the stored bindings again; returns the combos that failed.
  virtual std::vector<std::string> register_global_shortcuts() = 0;
  // While a key recorder of the settings pages records, every shortcut is given back so
  // that the recorder hears the keys; they are taken again when it stops.
  virtual void pause_global_shortcuts(bool paused) = 0;
  // A capture at the cursor, as the capture shortcut starts it.
  virtual void request_capture() = 0;

  virtual system::Probe& probe() = 0;
  virtual const platform::ScreenSource& screen() const = 0;
};

}  // namespace tavrin::commands
