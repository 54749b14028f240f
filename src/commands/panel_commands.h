#pragma once
// The tray panel page's commands: resize_panel and hide_panel.

#include <vector>

#include "commands/command_services.h"
#include "commands/dispatcher.h"

namespace tavrin::commands {

void add_panel_commands(std::vector<CommandEntry>& table, const CommandServices& services);

}  // namespace tavrin::commands
