#pragma once
// The capture side's commands: run_capture, select_alternate and set_roster.

#include <optional>
#include <string>
#include <vector>

#include "commands/command_services.h"
#include "commands/dispatcher.h"
#include "error/app_error.h"
#include "ocr/candidate.h"
#include "state/app_state.h"

namespace tavrin::commands {

inline constexpr std::size_t roster_limit = 200;

// Makes the last capture's candidate with exactly this name the one the copy shortcuts
// copy; none when there is no such candidate. "that username is not valid" for a name
// that breaks the player-name rule.
Result<std::optional<Candidate>> select_alternate(AppState& state, const std::string& username);

// The valid names, unchanged and in order, at most 200.
std::vector<std::string> roster_from(const std::vector<std::string>& players);

void add_capture_commands(std::vector<CommandEntry>& table, const CommandServices& services);

}  // namespace tavrin::commands
