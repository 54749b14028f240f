#pragma once
// The program's 32 commands, each with its argument readers and its body.

#include <vector>

#include "commands/dispatcher.h"
#include "lib/app.h"

namespace tavrin::commands {

std::vector<CommandEntry> program_commands(App& app);

// The answer of a command whose work is not part of the program yet.
Result<nlohmann::ordered_json> not_available();

}  // namespace tavrin::commands
