/*
 * Defines the page commands that start a capture, choose another candidate and store the roster.
 * Each entry first reads the state and any arguments and then hands back a body that does the
 * work, so a failed read is rejected before anything changes. The bodies that change state hold it
 * by shared pointer, but the entries refer to the services, which must outlive the table.
 */
#include "commands/capture_commands.h"

#include "commands/command_entry.h"
#include "ocr/candidate_json.h"
#include "ocr/username.h"

namespace tavrin::commands {
namespace {

using Json = nlohmann::ordered_json;

}  // namespace

// The outer Result fails for an invalid name, while an empty optional means a valid name that no
// candidate has; both leave the chosen candidate as it was. With duplicates, the first match wins.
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
    // The limit counts the names kept, not those read: 250 names with 60 invalid ones give 190,
    // and 250 valid ones give the first 200. Duplicates each take a place.
    if (kept.size() == roster_limit) break;
    if (is_valid_username(name)) kept.push_back(name);
  }
  return kept;
}

void add_capture_commands(std::vector<CommandEntry>& table, const CommandServices& services) {
  table.push_back(sync("run_capture", [&services](const CommandContext& context) -> Arg<Body> {
    // The capture works on the state the set-up step made.
    if (auto ready = context.state(services.states.app, "features"); !ready) return tl::unexpected(ready.error());
    // The state was read only to see that it exists. The null reply says that the capture was
    // requested, not how it went.
    return Body([&services]() -> Result<Json> {
      services.desktop.request_capture();
      return Json(nullptr);
    });
  }));

  table.push_back(sync("select_alternate", [&services](const CommandContext& context) -> Arg<Body> {
    auto state_read = context.state(services.states.app, "state");
    if (!state_read) return rejection(state_read);
    auto state = std::move(*state_read);
    auto username_read = context.args().string("username");
    if (!username_read) return rejection(username_read);
    auto username = std::move(*username_read);
    return Body([state, username]() -> Result<Json> {
      auto chosen = select_alternate(*state, username);
      if (!chosen) return fail(chosen.error());
      // One star reaches the optional and two the candidate. No match answers null, not an error.
      return *chosen ? candidate_json(**chosen) : Json(nullptr);
    });
  }));

  table.push_back(sync("set_roster", [&services](const CommandContext& context) -> Arg<Body> {
    auto state_read = context.state(services.states.app, "state");
    if (!state_read) return rejection(state_read);
    auto state = std::move(*state_read);
    auto players_read = context.args().strings("players");
    if (!players_read) return rejection(players_read);
    auto players = std::move(*players_read);
    return Body([state, players]() -> Result<Json> {
      state->set_roster(roster_from(players));
      return Json(nullptr);
    });
  }));
}

}  // namespace tavrin::commands
