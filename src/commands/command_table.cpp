#include "commands/command_table.h"

#include "commands/capture_commands.h"
#include "commands/history_commands.h"
#include "commands/keybind_commands.h"
#include "commands/overlay_commands.h"
#include "commands/panel_commands.h"
#include "commands/settings_command.h"
#include "commands/snapshot_command.h"
#include "commands/window_commands.h"

namespace tavrin::commands {

std::vector<CommandEntry> program_commands(const CommandServices& services) {
  std::vector<CommandEntry> table;
  add_log_and_window_commands(table, services);
  add_snapshot_command(table, services);
  add_settings_command(table, services);
  add_keybind_commands(table, services);
  add_capture_commands(table, services);
  add_history_commands(table, services.states);
  add_overlay_commands(table, services);
  add_panel_commands(table, services);
  for (auto& entry : service_commands(services.system, services.states.presence)) table.push_back(std::move(entry));
  return table;
}

}  // namespace tavrin::commands
