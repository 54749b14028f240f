#pragma once
// The overlay page's commands: overlay_state, hold_overlay, dismiss_overlay, concealed
// and resize_overlay.

#include <vector>

#include "commands/command_services.h"
#include "commands/dispatcher.h"

namespace tavrin::commands {

void add_overlay_commands(std::vector<CommandEntry>& table, const CommandServices& services);

}  // namespace tavrin::commands
