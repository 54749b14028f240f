#pragma once
// The set-up step: runs once on the main thread after the event loop has started and
// the main window exists. Loads and shapes the settings and key bindings, makes the
// shared states, starts the background work and creates the remaining windows, in a
// fixed order. A failure it returns stops the program.

#include <functional>
#include <optional>

#include "config/keybinds.h"
#include "config/settings.h"
#include "error/app_error.h"
#include "lib/app.h"

namespace tavrin {

// The steps of the set-up that other features of the program provide. A missing step
// is skipped; a step that fails fails the set-up unless noted.
struct SetupSteps {
  std::function<Settings()> load_settings;
  std::function<Keybinds()> load_keybinds;
  std::function<Settings(Settings)> sanitize_settings;
  // Starts "jix-presence" and sets the shared Presence.
  std::function<Result<void>(App&)> start_presence;
  // Loads history.json and sets the shared History.
  std::function<Result<void>(App&)> register_history;
  // Registers the deep-link schemes for the user; a failure is only logged.
  std::function<Result<void>(App&)> register_schemes;
  std::function<Result<void>(App&)> create_tray_icon;
  // Whether a tray host shows the tray icon now; the main window's close request asks.
  std::function<bool()> tray_icon_shown;
  std::function<Result<void>(App&)> create_panel_window;
  std::function<Result<void>(App&)> create_overlay_window;
  std::function<void(App&)> register_global_shortcuts;
  // The main page is loading again after its web process ended: what it held of the
  // program's state is let go.
  std::function<void()> main_page_reloaded;
  // Starts "jix-focus".
  std::function<Result<void>(App&)> start_focus_watcher;
  // Queued on the blocking pool; its failure is logged by itself.
  std::function<void(App&)> preload_ocr_engine;
};

Result<void> setup(App& app, const SetupSteps& steps);

}  // namespace tavrin
