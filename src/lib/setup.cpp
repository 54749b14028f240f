/*
 * Takes the program from stored settings to running features, in an order where later steps rely
 * on earlier ones. Settings and key bindings are loaded, shaped and put into AppState first, since
 * later steps read that shared state. The background work, windows, shortcuts and focus watcher
 * follow, and a failure that is returned ends the sequence there without undoing the steps before
 * it.
 */
#include "lib/setup.h"

#include <memory>

#include "config/normalize_keybinds.h"
#include "diagnostics/log.h"
#include "lib/main_window.h"
#include "log_sinks/debug_log.h"
#include "state/app_state.h"

namespace tavrin {
namespace {

constexpr std::string_view log_target = "jix_lumiro_lib";

Result<void> run_step(const std::function<Result<void>(App&)>& step, App& app) {
  if (!step) return {};
  return step(app);
}

}  // namespace

Result<void> setup(App& app, const SetupSteps& steps) {
  diagnostics::info(log_target, "Tavrin starting",
                    {diagnostics::display_field("version", app.config().identity.version_text)});

  Settings settings = steps.load_settings ? steps.load_settings() : default_settings();
  Keybinds keybinds = steps.load_keybinds ? steps.load_keybinds() : default_keybinds();
  if (steps.sanitize_settings) settings = steps.sanitize_settings(std::move(settings));
  // Runs on the defaults too, so AppState gets normalised key bindings whether or not a loader was
  // given.
  keybinds = normalize_keybinds(std::move(keybinds));
  auto state = std::make_shared<AppState>(std::move(settings), std::move(keybinds));

  log_sinks::apply_debug_log_at_startup(app.folders(), state->settings().behaviour.debug_log);

  // Set before the preload is queued, as that task may start at once on another thread and looks
  // AppState up.
  app.states().app.set(state);
  // The models take seconds to load: they load while the windows below are made, so the
  // first capture after a launch does not wait for both one after the other.
  if (steps.preload_ocr_engine) {
    // The step is copied into the task, which may still run after setup has returned.
    auto queued = app.pool().spawn([&app, preload = steps.preload_ocr_engine] { preload(app); });
    if (!queued) return queued;
  }
  if (auto presence = run_step(steps.start_presence, app); !presence) return presence;
  if (auto history = run_step(steps.register_history, app); !history) return history;

  if (auto schemes = run_step(steps.register_schemes, app); !schemes) {
    diagnostics::error(log_target, "could not register the jix:// link handler: " + schemes.error().log_text());
  }

  // Attached before the tray icon is made; until then a close to the tray minimises or exits
  // instead of hiding.
  if (auto* main = app.windows().window("main")) {
    main->on_event([&app, tray_icon_shown = steps.tray_icon_shown,
                    page_reloaded = steps.main_page_reloaded](platform::WindowEvent event) {
      if (event == platform::WindowEvent::PageReloaded && page_reloaded) page_reloaded();
      on_main_window_event(app, event, tray_icon_shown);
    });
  }

  if (auto tray = run_step(steps.create_tray_icon, app); !tray) return tray;
  if (auto panel = run_step(steps.create_panel_window, app); !panel) return panel;
  if (auto overlay = run_step(steps.create_overlay_window, app); !overlay) return overlay;
  if (steps.register_global_shortcuts) steps.register_global_shortcuts(app);
  if (auto focus = run_step(steps.start_focus_watcher, app); !focus) return focus;
  return {};
}

}  // namespace tavrin
