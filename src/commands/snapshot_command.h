#pragma once
// snapshot: the settings, key bindings, displays and readiness the pages start from.

#include <vector>

#include "commands/command_services.h"
#include "commands/dispatcher.h"

namespace tavrin::commands {

void add_snapshot_command(std::vector<CommandEntry>& table, const CommandServices& services);

}  // namespace tavrin::commands
