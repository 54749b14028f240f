#include "commands/capture_commands.h"

#include "ocr/username.h"

namespace tavrin::commands {

Result<std::optional<Candidate>> select_alternate(AppState& state, const std::string& username) {
  if (!is_valid_username(username)) return fail(AppError::runtime("that username is not valid"));
  for (const auto& candidate : state.candidates()) {
    if (candidate.username == username) {
      state.set_chosen_candidate(candidate);
      return std::optional<Candidate>(candidate);
    }
  }
  return std::optional<Candidate>();
}

std::vector<std::string> roster_from(const std::vector<std::string>& players) {
  std::vector<std::string> kept;
  for (const auto& name : players) {
    if (kept.size() == roster_limit) break;
    if (is_valid_username(name)) kept.push_back(name);
  }
  return kept;
}

}  // namespace tavrin::commands
