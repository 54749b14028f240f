#include "commands/command_table.h"

#include <algorithm>

#include "commands/checks.h"
#include "commands/shell_feature_commands.h"
#include "config/keybinds.h"
#include "diagnostics/debug_log.h"
#include "diagnostics/log_ring.h"
#include "lib/main_window.h"
#include "state/app_state.h"

namespace tavrin::commands {
namespace {

using Json = nlohmann::ordered_json;

// Unpacks a reader's result or returns its rejection from the enclosing Prepare.
#define TAVRIN_READ(var, expr)                           \
  auto var##_read = (expr);                              \
  if (!var##_read) return tl::unexpected(var##_read.error()); \
  auto var = std::move(*var##_read)

Arg<Platform> read_platform(const Arguments& args, std::string_view key) {
  return args.variant<Platform>(key, {{"any", Platform::Any}, {"windows", Platform::Windows}, {"macos", Platform::Macos}});
}

Arg<GlobalAction> read_global_action(const Arguments& args, std::string_view key) {
  return args.variant<GlobalAction>(key, {{"closeOverlay", GlobalAction::CloseOverlay},
                                          {"copyUsername", GlobalAction::CopyUsername},
                                          {"copyRawText", GlobalAction::CopyRawText}});
}

// Records are checked for their JSON shape here; their fields are read by their owners.
tl::expected<Json, std::string> object_record(const nlohmann::json& value, std::string_view record) {
  if (!value.is_object()) return tl::unexpected(invalid_type(value, "struct " + std::string(record)));
  return Json::parse(value.dump());
}

CommandEntry sync(std::string name, Prepare prepare) { return {std::move(name), RunMode::Sync, std::move(prepare)}; }
CommandEntry task(std::string name, Prepare prepare) { return {std::move(name), RunMode::Task, std::move(prepare)}; }

// A command that needs only its registered states before its (later) body.
Prepare with_state_only() {
  return [](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(state, context.state<AppState>("state"));
    return Body([] { return not_available(); });
  };
}

Json diagnostic_entries() {
  Json list = Json::array();
  for (const auto& entry : diagnostics::log_ring().snapshot()) {
    list.push_back(Json{{"at", entry.at}, {"level", entry.level}, {"target", entry.target}, {"message", entry.message}});
  }
  return list;
}

}  // namespace

Result<Json> not_available() { return fail(AppError::runtime("not available yet")); }

std::vector<CommandEntry> program_commands(App& app) {
  std::vector<CommandEntry> table;

  table.push_back(task("snapshot", [](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(state, context.state<AppState>("state"));
    return Body([] { return not_available(); });
  }));

  table.push_back(sync("update_settings", [](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(state, context.state<AppState>("state"));
    TAVRIN_READ(settings, context.args().record<Json>("settings", [](const nlohmann::json& v) { return object_record(v, "Settings"); }));
    return Body([] { return not_available(); });
  }));

  table.push_back(sync("save_capture_keybind", [](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(state, context.state<AppState>("state"));
    TAVRIN_READ(id, context.args().optional_string("id"));
    TAVRIN_READ(combo, context.args().string("combo"));
    return Body([] { return not_available(); });
  }));

  table.push_back(sync("label_capture_keybind", [](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(state, context.state<AppState>("state"));
    TAVRIN_READ(id, context.args().string("id"));
    TAVRIN_READ(name, context.args().string("name"));
    TAVRIN_READ(platform, read_platform(context.args(), "platform"));
    return Body([] { return not_available(); });
  }));

  for (const char* name : {"delete_capture_keybind", "promote_capture_keybind"}) {
    table.push_back(sync(name, [](const CommandContext& context) -> Arg<Body> {
      TAVRIN_READ(state, context.state<AppState>("state"));
      TAVRIN_READ(id, context.args().string("id"));
      return Body([] { return not_available(); });
    }));
  }

  table.push_back(sync("save_global_keybind", [](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(state, context.state<AppState>("state"));
    TAVRIN_READ(action, read_global_action(context.args(), "action"));
    TAVRIN_READ(combo, context.args().string("combo"));
    return Body([] { return not_available(); });
  }));

  table.push_back(sync("run_capture", with_state_only()));

  table.push_back(sync("select_alternate", [](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(state, context.state<AppState>("state"));
    TAVRIN_READ(username, context.args().string("username"));
    return Body([] { return not_available(); });
  }));

  table.push_back(sync("history", with_state_only()));

  table.push_back(sync("forget_history_entry", [](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(state, context.state<AppState>("state"));
    TAVRIN_READ(id, context.args().string("id"));
    return Body([] { return not_available(); });
  }));

  table.push_back(sync("clear_history", with_state_only()));

  table.push_back(sync("set_roster", [](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(state, context.state<AppState>("state"));
    TAVRIN_READ(players, context.args().strings("players"));
    return Body([] { return not_available(); });
  }));

  table.push_back(sync("diagnostic_log", [](const CommandContext&) -> Arg<Body> {
    return Body([]() -> Result<Json> { return diagnostic_entries(); });
  }));

  table.push_back(sync("open_log_folder", [&app](const CommandContext&) -> Arg<Body> {
    return Body([&app]() -> Result<Json> {
      if (!diagnostics::debug_log_file().is_open()) return fail(AppError::runtime("debug log is off"));
      auto folder = diagnostics::log_folder(app.folders());
      if (!folder) return fail(folder.error());
      if (auto opened = app.opener().open_path(*folder); !opened) return fail(AppError::runtime(opened.error().display()));
      return Json(nullptr);
    });
  }));

  for (const char* name : {"overlay_state", "hold_overlay", "dismiss_overlay", "concealed"}) {
    table.push_back(sync(name, with_state_only()));
  }

  table.push_back(sync("resize_overlay", [](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(height, context.args().number("height"));
    TAVRIN_READ(left, context.args().boolean("left"));
    TAVRIN_READ(right, context.args().boolean("right"));
    return Body([height] () -> Result<Json> {
      if (auto size = check_size(height); !size) return fail(size.error());
      return not_available();
    });
  }));

  table.push_back(sync("resize_panel", [](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(height, context.args().number("height"));
    return Body([height]() -> Result<Json> {
      if (auto size = check_size(height); !size) return fail(size.error());
      return not_available();
    });
  }));

  table.push_back(sync("hide_panel", [](const CommandContext&) -> Arg<Body> {
    return Body([] { return not_available(); });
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

  table.push_back(sync("notify", [](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(title, context.args().string("title"));
    TAVRIN_READ(body, context.args().optional_string("body"));
    TAVRIN_READ(source, context.args().optional_string("source"));
    return Body([] { return not_available(); });
  }));

  table.push_back(task("check_update", [](const CommandContext&) -> Arg<Body> {
    return Body([] { return not_available(); });
  }));

  table.push_back(task("install_update", [](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(progress, context.args().channel("progress"));
    return Body([] { return not_available(); });
  }));

  table.push_back(task("session_token", [](const CommandContext&) -> Arg<Body> {
    return Body([] { return not_available(); });
  }));

  table.push_back(task("store_session_token", [](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(token, context.args().optional_string("token"));
    return Body([] { return not_available(); });
  }));

  table.push_back(sync("set_presence", [](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(update, context.args().record<Json>("update", [](const nlohmann::json& v) { return object_record(v, "PresenceUpdate"); }));
    return Body([] { return not_available(); });
  }));

  for (const char* name : {"clear_presence", "refresh_presence"}) {
    table.push_back(sync(name, [](const CommandContext&) -> Arg<Body> { return Body([] { return not_available(); }); }));
  }
  for (auto& entry : shell_feature_commands(app)) {
    auto same = std::find_if(table.begin(), table.end(), [&](const CommandEntry& e) { return e.name == entry.name; });
    if (same != table.end()) {
      *same = std::move(entry);
    } else {
      table.push_back(std::move(entry));
    }
  }
  return table;
}

}  // namespace tavrin::commands
