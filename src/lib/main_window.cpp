/*
 * Turns a close request into exit, hide or minimise, the first that applies, and passes a second
 * launch's arguments to the deep links before it shows the window.
 */
#include "lib/main_window.h"

#include "commands/window_commands.h"
#include "state/app_state.h"

namespace tavrin {

void on_main_window_event(App& app, platform::WindowEvent event, const std::function<bool()>& tray_icon_shown) {
  if (event != platform::WindowEvent::CloseRequested) return;
  auto state = app.states().app.get();
  // A close that comes before the set-up step has set AppState follows the default setting.
  bool close_to_tray = state ? state->settings().behaviour.close_to_tray : default_settings().behaviour.close_to_tray;
  if (!close_to_tray) {
    app.windows().exit(0);
    return;
  }
  auto* main = app.windows().window("main");
  if (!main) return;
  if (tray_icon_shown && tray_icon_shown()) {
    (void)main->hide();
    return;
  }
  if (main->can_minimize()) {
    (void)main->minimize();
    return;
  }
  app.windows().exit(0);
}

void on_second_instance(App& app, const std::vector<std::string>& args, const std::filesystem::path&) {
  app.deep_links().handle_arguments(args);
  commands::show_main_window(app.windows());
}

}  // namespace tavrin
