/*
 * Registers commands that read the in-memory log, open the log folder, end the app and bring the
 * main window forward. The bodies act through the shared services, held by reference, so these
 * must outlive the table.
 */
#include "commands/window_commands.h"

#include "commands/command_entry.h"
#include "log_sinks/debug_log.h"
#include "log_sinks/log_ring.h"

namespace tavrin::commands {
namespace {

using Json = nlohmann::ordered_json;

Json diagnostic_entries() {
  Json list = Json::array();
  // Iterates over a snapshot of the ring, so the reply is built from that and not from the ring
  // itself.
  for (const auto& entry : log_sinks::log_ring().snapshot()) {
    list.push_back(
        Json{{"at", entry.at}, {"level", entry.level}, {"target", entry.target}, {"message", entry.message}});
  }
  return list;
}

}  // namespace

void show_main_window(platform::WindowHost& windows) {
  auto* main = windows.window("main");
  // A missing main window is ignored, so show_main replies null whether or not there was a window
  // to show.
  if (!main) return;
  (void)main->show();
  (void)main->unminimize();
  (void)main->set_focus();
}

void add_log_and_window_commands(std::vector<CommandEntry>& table, const CommandServices& services) {
  table.push_back(sync("diagnostic_log", [](const CommandContext&) -> Arg<Body> {
    return Body([]() -> Result<Json> { return diagnostic_entries(); });
  }));

  table.push_back(sync("open_log_folder", [&services](const CommandContext&) -> Arg<Body> {
    return Body([&services]() -> Result<Json> {
      // Tested first, so with no debug log file open the call fails before a folder is looked up
      // or opened.
      if (!log_sinks::debug_log_file().is_open()) return fail(AppError::runtime("debug log is off"));
      auto folder = log_sinks::log_folder(services.folders);
      if (!folder) return fail(folder.error());
      if (auto opened = services.opener.open_path(*folder); !opened) {
        // The opener has its own error type; its log text is wrapped in an AppError so the caller
        // sees one kind of error.
        return fail(AppError::runtime(opened.error().log_text()));
      }
      return Json(nullptr);
    });
  }));

  table.push_back(sync("quit_app", [&services](const CommandContext&) -> Arg<Body> {
    return Body([&services]() -> Result<Json> {
      services.windows.exit(0);
      return Json(nullptr);
    });
  }));

  table.push_back(sync("show_main", [&services](const CommandContext&) -> Arg<Body> {
    return Body([&services]() -> Result<Json> {
      show_main_window(services.windows);
      return Json(nullptr);
    });
  }));
}

}  // namespace tavrin::commands
