/*
 * Passes the tray panel page's requests on to the panel together with its window. Both entries
 * reject the call while the state is missing, and their Bodies then use the desktop controls
 * alone, answering null on success.
 */
#include "commands/panel_commands.h"

#include "commands/command_entry.h"

namespace tavrin::commands {

void add_panel_commands(std::vector<CommandEntry>& table, const CommandServices& services) {
  // Both read the state under "features": the tray panel is one of the desktop features,
  // which work once the set-up step made the state.
  table.push_back(sync("resize_panel", [&services](const CommandContext& context) -> Arg<Body> {
    // Only the presence of the state matters here; the value is dropped because the Body does not
    // use it.
    if (auto ready = context.state(services.states.app, "features"); !ready) return tl::unexpected(ready.error());
    auto height_read = context.args().number("height");
    if (!height_read) return rejection(height_read);
    auto height = std::move(*height_read);
    return Body([&services, height]() -> Result<nlohmann::ordered_json> {
      DesktopControls& desktop = services.desktop;
      // The display is looked up when the Body runs, so the panel is sized for the display
      // reported at that time.
      if (auto resized = desktop.panel().resize_panel(desktop.panel_window(), height, desktop.display_at()); !resized) {
        return fail(resized.error());
      }
      return nlohmann::ordered_json(nullptr);
    });
  }));

  table.push_back(sync("hide_panel", [&services](const CommandContext& context) -> Arg<Body> {
    if (auto ready = context.state(services.states.app, "features"); !ready) return tl::unexpected(ready.error());
    return Body([&services]() -> Result<nlohmann::ordered_json> {
      services.desktop.panel().hide_panel(services.desktop.panel_window());
      return nlohmann::ordered_json(nullptr);
    });
  }));
}

}  // namespace tavrin::commands
