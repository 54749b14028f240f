/*
 * Builds the list of commands that the dispatcher serves, joining the log and window commands
 * defined here with those of the shell features and the system services. The bodies here run in
 * Sync mode and keep a reference to the app, which must outlive the list.
 */
#include "commands/command_table.h"

#include "commands/command_entry.h"
#include "commands/shell_feature_commands.h"
#include "diagnostics/debug_log.h"
#include "diagnostics/log_ring.h"
#include "lib/main_window.h"

namespace tavrin::commands {
namespace {

using Json = nlohmann::ordered_json;

// Works on a snapshot of the ring and keeps its order. An empty ring gives an empty array, not
// null.
Json diagnostic_entries() {
  Json list = Json::array();
  for (const auto& entry : diagnostics::log_ring().snapshot()) {
    list.push_back(Json{{"at", entry.at}, {"level", entry.level}, {"target", entry.target}, {"message", entry.message}});
  }
  return list;
}

// The Logs page's two commands and the windows' own.
void add_log_and_window_commands(std::vector<CommandEntry>& table, App& app) {
  table.push_back(sync("diagnostic_log", [](const CommandContext&) -> Arg<Body> {
    return Body([]() -> Result<Json> { return diagnostic_entries(); });
  }));

  table.push_back(sync("open_log_folder", [&app](const CommandContext&) -> Arg<Body> {
    return Body([&app]() -> Result<Json> {
      // Tested first, so that no folder is looked up or opened while the debug log is off.
      if (!diagnostics::debug_log_file().is_open()) return fail(AppError::runtime("debug log is off"));
      auto folder = diagnostics::log_folder(app.folders());
      if (!folder) return fail(folder.error());
      if (auto opened = app.opener().open_path(*folder); !opened) return fail(AppError::runtime(opened.error().log_text()));
      return Json(nullptr);
    });
  }));

  table.push_back(sync("quit_app", [&app](const CommandContext&) -> Arg<Body> {
    return Body([&app]() -> Result<Json> {
      app.windows().exit(0);
      return Json(nullptr);
    });
  }));

  table.push_back(sync("show_main", [&app](const CommandContext&) -> Arg<Body> {
    return Body([&app]() -> Result<Json> {
      show_main_window(app);
      return Json(nullptr);
    });
  }));
}

}  // namespace

// The order matters if two entries share a name: the dispatcher keeps the first it meets, so the
// commands added earlier win.
std::vector<CommandEntry> program_commands(App& app, SystemServices& services) {
  std::vector<CommandEntry> table;
  add_log_and_window_commands(table, app);
  for (auto& entry : shell_feature_commands(app)) table.push_back(std::move(entry));
  for (auto& entry : service_commands(services)) table.push_back(std::move(entry));
  return table;
}

}  // namespace tavrin::commands
