#pragma once
// The history page's commands: history, forget_history_entry and clear_history.

#include <vector>

#include "commands/dispatcher.h"
#include "state/shared_states.h"

namespace tavrin::commands {

void add_history_commands(std::vector<CommandEntry>& table, const SharedStates& states);

}  // namespace tavrin::commands
