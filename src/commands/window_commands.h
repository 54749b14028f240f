#pragma once
// The Logs page's two commands and the windows' own: diagnostic_log, open_log_folder,
// quit_app and show_main.

#include <vector>

#include "commands/command_services.h"
#include "commands/dispatcher.h"
#include "platform/window_host.h"

namespace tavrin::commands {

void add_log_and_window_commands(std::vector<CommandEntry>& table, const CommandServices& services);

// Shows, unminimises and focuses "main", each step tried even when one before failed.
void show_main_window(platform::WindowHost& windows);

}  // namespace tavrin::commands
