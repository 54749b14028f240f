/*
 * Answers one call with a picture of the app gathered from shared state, desktop probes and the
 * configuration. The state is resolved before the body is made, and the remaining values are read
 * when the body runs. The services are captured by reference and must outlive the table.
 */
#include "commands/snapshot_command.h"

#include "commands/command_entry.h"
#include "config/keybinds_json.h"
#include "config/settings_json.h"
#include "presence/presence_worker.h"
#include "shortcuts/registration_table.h"
#include "state/app_state.h"
#include "system/snapshot.h"

namespace tavrin::commands {

void add_snapshot_command(std::vector<CommandEntry>& table, const CommandServices& services) {
  table.push_back(task("snapshot", [&services](const CommandContext& context) -> Arg<Body> {
    auto state_read = context.state(services.states.app, "state");
    // A state that cannot be read rejects the call here, so the body can use it without a check.
    if (!state_read) return rejection(state_read);
    auto state = std::move(*state_read);
    auto presence = services.states.presence.get();
    return Body([&services, state, presence]() -> Result<nlohmann::ordered_json> {
      DesktopControls& desktop = services.desktop;
      system::Snapshot snapshot;
      snapshot.settings = settings_to_json(state->settings());
      snapshot.keybinds = keybinds_to_json(state->keybinds());
      snapshot.displays = system::all_displays_or_none(desktop.screen());
      snapshot.ocr_engine_ready = state->ocr_engine.peek() != nullptr;
      snapshot.screen_access = desktop.probe().screen_access();
      snapshot.roblox_running = desktop.probe().game_running();
      // Presence may be null; the snapshot then keeps its initial presence value and the call
      // still succeeds.
      if (presence) snapshot.presence = presence->status();
      snapshot.version = services.config.identity.version_text;
      snapshot.keybind_platform = shortcuts::registered_platform;
      return system::snapshot_json(snapshot);
    });
  }));
}

}  // namespace tavrin::commands
