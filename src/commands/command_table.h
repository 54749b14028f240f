#pragma once
// The program's 32 commands, each with its argument readers and its body.

#include <vector>

#include "commands/dispatcher.h"
#include "commands/service_commands.h"
#include "lib/app.h"

namespace tavrin::commands {

std::vector<CommandEntry> program_commands(App& app, SystemServices& services);

}  // namespace tavrin::commands
