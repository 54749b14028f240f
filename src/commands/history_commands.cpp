/*
 * Builds three table entries that answer with the history's entries as JSON. In each, the outer
 * function reads the shared state, and the id where needed, and turns a failed read into a
 * rejection; the Body it returns then does the work on what was captured.
 */
#include "commands/history_commands.h"

#include "commands/checks.h"
#include "commands/command_entry.h"
#include "history/history.h"
#include "history/history_json.h"

namespace tavrin::commands {
namespace {

using Json = nlohmann::ordered_json;

Json history_list(History& history) { return history_entries_to_json(history.entries()); }

}  // namespace

void add_history_commands(std::vector<CommandEntry>& table, const SharedStates& states) {
  table.push_back(sync("history", [&states](const CommandContext& context) -> Arg<Body> {
    auto history_read = context.state(states.history, "history");
    if (!history_read) return rejection(history_read);
    auto history = std::move(*history_read);
    return Body([history]() -> Result<Json> { return history_list(*history); });
  }));

  table.push_back(sync("forget_history_entry", [&states](const CommandContext& context) -> Arg<Body> {
    auto history_read = context.state(states.history, "history");
    if (!history_read) return rejection(history_read);
    auto history = std::move(*history_read);
    auto id_read = context.args().string("id");
    if (!id_read) return rejection(id_read);
    auto id = std::move(*id_read);
    return Body([history, id]() -> Result<Json> {
      // An id that fails the check is not an error here: forget is skipped and the page gets the
      // current list.
      if (!check_id(id)) return history_list(*history);
      // map converts the entries on success alone; an error from forget goes on to the caller as
      // it is.
      return history->forget(id).map(history_entries_to_json);
    });
  }));

  table.push_back(sync("clear_history", [&states](const CommandContext& context) -> Arg<Body> {
    auto history_read = context.state(states.history, "history");
    if (!history_read) return rejection(history_read);
    auto history = std::move(*history_read);
    return Body([history]() -> Result<Json> { return history->clear().map(history_entries_to_json); });
  }));
}

}  // namespace tavrin::commands
