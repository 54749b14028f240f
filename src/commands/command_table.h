#pragma once
// The program's 32 commands, each with its argument readers and its body.

#include <vector>

#include "commands/command_services.h"
#include "commands/dispatcher.h"

namespace tavrin::commands {

// `services` must outlive the table.
std::vector<CommandEntry> program_commands(const CommandServices& services);

}  // namespace tavrin::commands
