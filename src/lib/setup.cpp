#include "lib/setup.h"

#include <memory>

#include "diagnostics/debug_log.h"
#include "diagnostics/log.h"
#include "lib/main_window.h"
#include "lib/normalize_keybinds.h"
#include "state/app_state.h"

namespace tavrin {
namespace {

constexpr std::string_view log_target = "jix_lumiro_lib";

Result<void> run_part(const std::function<Result<void>(App&)>& part, App& app) {
  if (!part) return {};
  return part(app);
}

}  // namespace

Result<void> setup(App& app, const SetupParts& parts) {
  diagnostics::info(log_target, "Tavrin starting", {diagnostics::display_field("version", app.config().identity.version_text)});

  Settings settings = parts.load_settings ? parts.load_settings() : default_settings();
  Keybinds keybinds = parts.load_keybinds ? parts.load_keybinds() : default_keybinds();
  if (parts.sanitize_settings) settings = parts.sanitize_settings(std::move(settings));
  keybinds = normalize_keybinds(std::move(keybinds));
  auto state = std::make_shared<AppState>(std::move(settings), std::move(keybinds));

  diagnostics::apply_debug_log_at_startup(app.folders(), state->settings().behaviour.debug_log);

  app.states().manage(state);
  if (auto probe = run_part(parts.register_probe, app); !probe) return probe;
  if (auto presence = run_part(parts.start_presence, app); !presence) return presence;
  if (auto history = run_part(parts.register_history, app); !history) return history;

  if (auto schemes = run_part(parts.register_schemes, app); !schemes) {
    diagnostics::error(log_target, "could not register the jix:// link handler: " + schemes.error().log_text());
  }

  if (auto* main = app.windows().window("main")) {
    main->on_event([&app, tray_icon_shown = parts.tray_icon_shown](platform::WindowEvent event) {
      on_main_window_event(app, event, tray_icon_shown);
    });
  }

  if (auto tray = run_part(parts.create_tray_icon, app); !tray) return tray;
  if (auto panel = run_part(parts.create_panel_window, app); !panel) return panel;
  if (auto overlay = run_part(parts.create_overlay_window, app); !overlay) return overlay;
  if (parts.register_global_shortcuts) parts.register_global_shortcuts(app);
  if (auto focus = run_part(parts.start_focus_watcher, app); !focus) return focus;
  if (parts.preload_ocr_engine) {
    auto queued = app.pool().spawn([&app, preload = parts.preload_ocr_engine] { preload(app); });
    if (!queued) return queued;
  }
  return {};
}

}  // namespace tavrin
