/*
 * Builds the command table behind the pages, where an entry pairs a name with a function that
 * turns a call into a Body. A call goes through two stages: the outer lambda looks up the
 * registered states and reads the arguments, then the Body does the work on what it captured. The
 * features are captured as a shared pointer, which keeps them alive as long as a Body refers to
 * them. App is captured by reference, so it must outlive the table and its bodies. Settings and
 * keybind commands reach disk, shortcuts and overlay through service structs built here for the
 * call.
 */
#include "commands/shell_feature_commands.h"

#include "commands/capture_commands.h"
#include "commands/checks.h"
#include "commands/command_entry.h"
#include "commands/keybind_commands.h"
#include "commands/settings_command.h"
#include "config/keybinds_json.h"
#include "config/sanitize_settings.h"
#include "config/save_keybinds.h"
#include "config/settings_json.h"
#include "config/store.h"
#include "config/variant_names.h"
#include "diagnostics/debug_log.h"
#include "history/history.h"
#include "history/history_json.h"
#include "identity.h"
#include "lib/shell_features.h"
#include "ocr/candidate_json.h"
#include "overlay/overlay_resize.h"
#include "presence/presence_worker.h"
#include "shortcuts/registration_table.h"
#include "system/snapshot.h"

namespace tavrin::commands {
namespace {

using Json = nlohmann::ordered_json;

// Takes its spellings from platform_names, the table the keybinds JSON reader uses too, so pages
// and the stored file share one set of names.
Arg<Platform> read_platform(const Arguments& args, std::string_view key) {
  return args.variant<Platform>(key, platform_names);
}

Arg<GlobalAction> read_global_action(const Arguments& args, std::string_view key) {
  return args.variant<GlobalAction>(key, global_action_names);
}

// Dumps the argument back to text because read_settings takes JSON text, which leaves one reader
// in charge of the fields. A value that is not an object is refused first, with a type error
// naming "struct Settings". The error string is the payload, or the display text when the payload
// is empty.
tl::expected<Settings, std::string> decode_settings(const nlohmann::json& value) {
  if (!value.is_object()) return tl::unexpected(invalid_type(value, "struct Settings"));
  auto settings = read_settings(value.dump());
  if (!settings) return tl::unexpected(settings.error().payload().empty() ? settings.error().display() : settings.error().payload());
  return *settings;
}

// The conflict travels inside a successful reply, next to the bindings, so a page has to look at
// it even when the call did not fail.
Json keybinds_reply_json(const KeybindsReply& reply) {
  return Json{{"keybinds", keybinds_to_json(reply.keybinds)}, {"conflict", reply.conflict}};
}

// Lets the keybind bodies end in a single expression: an error is passed on, a reply is turned
// into JSON.
Result<Json> as_json(Result<KeybindsReply> reply) {
  if (!reply) return fail(reply.error());
  return keybinds_reply_json(*reply);
}

// The lambdas refer to app and features, so the struct must not outlive the command body that
// builds it; that body's shared pointer keeps the features alive. `state` is itself a reference,
// so capturing it by reference reaches the features' own AppState. Making it a local copy would
// leave the lambda dangling after the return.
KeybindServices keybind_services(App& app, ShellFeatures& features) {
  AppState& state = features.state();
  return {state,
          [&app, &state](const Keybinds& keybinds) -> Result<void> {
            // Just the error of the save is carried over; a value from a successful save is
            // dropped, as the service promises Result<void>.
            auto saved = config::save_keybinds(state, app.folders(), keybinds);
            if (!saved) return fail(saved.error());
            return {};
          },
          [&features] { return features.register_global_shortcuts(); }};
}

// The members are filled by position, in the order SettingsServices declares them. The last two
// have the same signature, so swapping them would still compile and would hide the overlay where
// shortcuts should be registered.
SettingsServices settings_services(App& app, ShellFeatures& features) {
  return {features.state(),
          [](Settings s) { return sanitize_settings(std::move(s)); },
          [&app](bool on) { diagnostics::set_debug_log(app.folders(), on); },
          [&app](const Settings& s) { return config::write_json_file(app.folders(), config::settings_file_name, settings_to_json(s)); },
          [&features] { (void)features.register_global_shortcuts(); },
          [&features] { features.hide_overlay(); }};
}

Json history_list(History& history) { return history_entries_to_json(history.entries()); }

// Prepare for a command that needs the features and its body built from them.
template <class MakeBody>
Prepare with_features(MakeBody make_body) {
  // The features are looked up for each call, not when the table is built. make_body is copied
  // into the returned function because the parameter is gone by the time a call arrives.
  return [make_body](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(features, context.state<ShellFeatures>("features"));
    return make_body(context, std::move(features));
  };
}

}  // namespace

std::vector<CommandEntry> shell_feature_commands(App& app) {
  std::vector<CommandEntry> table;

  table.push_back(task("snapshot", [&app](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(state, context.state<AppState>("state"));
    TAVRIN_READ(features, context.state<ShellFeatures>("features"));
    // Presence is optional: it is fetched without TAVRIN_READ and tested for null in the body, so
    // a snapshot still succeeds when it is not there.
    auto presence = app.states().get<presence::Presence>();
    return Body([&app, state, features, presence]() -> Result<Json> {
      system::Snapshot snapshot;
      snapshot.settings = settings_to_json(state->settings());
      snapshot.keybinds = keybinds_to_json(state->keybinds());
      snapshot.displays = system::all_displays_or_none(features->screen());
      // peek() is compared with null to report whether a recognizer is there at this moment.
      snapshot.recognizer_ready = state->recognizer.peek() != nullptr;
      snapshot.screen_access = features->probe().screen_access();
      snapshot.roblox_running = features->probe().game_running();
      if (presence) snapshot.presence = presence->status();
      snapshot.version = app.config().identity.version_text;
      snapshot.keybind_platform = shortcuts::registered_platform;
      return system::snapshot_json(snapshot);
    });
  }));

  table.push_back(sync("update_settings", [&app](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(features, context.state<ShellFeatures>("features"));
    TAVRIN_READ(settings, context.args().record<Settings>("settings", decode_settings));
    return Body([&app, features, settings]() -> Result<Json> {
      // The services are built inside the body, while the captured pointer holds the features they
      // refer to.
      auto stored = update_settings(settings_services(app, *features), settings);
      if (!stored) return fail(stored.error());
      // The reply comes from the record update_settings hands back, not from the request, so a
      // page should take its values from the reply.
      return settings_to_json(*stored);
    });
  }));

  table.push_back(sync("save_capture_keybind", [&app](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(features, context.state<ShellFeatures>("features"));
    // The id may be absent here, while labelling, deleting and promoting a capture binding require
    // one.
    TAVRIN_READ(id, context.args().optional_string("id"));
    TAVRIN_READ(combo, context.args().string("combo"));
    return Body([&app, features, id, combo] { return as_json(save_capture_keybind(keybind_services(app, *features), id, combo)); });
  }));

  table.push_back(sync("label_capture_keybind", [&app](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(features, context.state<ShellFeatures>("features"));
    TAVRIN_READ(id, context.args().string("id"));
    TAVRIN_READ(name, context.args().string("name"));
    // The platform is read in the outer stage, so an unknown name is dealt with before any binding
    // is touched.
    TAVRIN_READ(platform, read_platform(context.args(), "platform"));
    return Body([&app, features, id, name, platform] {
      return as_json(label_capture_keybind(keybind_services(app, *features), id, name, platform));
    });
  }));

  table.push_back(sync("delete_capture_keybind", [&app](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(features, context.state<ShellFeatures>("features"));
    TAVRIN_READ(id, context.args().string("id"));
    return Body([&app, features, id] { return as_json(delete_capture_keybind(keybind_services(app, *features), id)); });
  }));

  table.push_back(sync("promote_capture_keybind", [&app](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(features, context.state<ShellFeatures>("features"));
    TAVRIN_READ(id, context.args().string("id"));
    return Body([&app, features, id] { return as_json(promote_capture_keybind(keybind_services(app, *features), id)); });
  }));

  table.push_back(sync("save_global_keybind", [&app](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(features, context.state<ShellFeatures>("features"));
    // The action is read as a GlobalAction through the shared name table, so the body works with
    // an enum value and not with free text.
    TAVRIN_READ(action, read_global_action(context.args(), "action"));
    TAVRIN_READ(combo, context.args().string("combo"));
    return Body([&app, features, action, combo] {
      return as_json(save_global_keybind(keybind_services(app, *features), action, combo));
    });
  }));

  table.push_back(sync("run_capture", with_features([](const CommandContext&, std::shared_ptr<ShellFeatures> features) {
    return Body([features]() -> Result<Json> {
      // The reply is null and carries no capture result; this body does no more than place the
      // request.
      features->request_capture();
      return Json(nullptr);
    });
  })));

  table.push_back(sync("select_alternate", [](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(state, context.state<AppState>("state"));
    TAVRIN_READ(username, context.args().string("username"));
    return Body([state, username]() -> Result<Json> {
      auto chosen = select_alternate(*state, username);
      if (!chosen) return fail(chosen.error());
      // There are two levels to unwrap: the outer one holds an error or a result, the inner one a
      // candidate or nothing. Nothing chosen is a success and is answered with null.
      return *chosen ? candidate_json(**chosen) : Json(nullptr);
    });
  }));

  table.push_back(sync("history", [](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(history, context.state<History>("history"));
    return Body([history]() -> Result<Json> { return history_list(*history); });
  }));

  table.push_back(sync("forget_history_entry", [](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(history, context.state<History>("history"));
    TAVRIN_READ(id, context.args().string("id"));
    return Body([history, id]() -> Result<Json> {
      // An id that does not pass the check is not reported as an error: nothing is forgotten or
      // persisted, and the caller gets the current list.
      if (check_id(id)) {
        history->forget(id);
        // Persisting has to follow the removal, or the entry would still be in what is stored.
        history->persist();
      }
      return history_list(*history);
    });
  }));

  table.push_back(sync("clear_history", [](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(history, context.state<History>("history"));
    return Body([history]() -> Result<Json> {
      history->clear();
      // As with a single entry, the list is emptied before it is persisted, and the reply is read
      // from the history afterwards.
      history->persist();
      return history_list(*history);
    });
  }));

  table.push_back(sync("set_roster", [](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(state, context.state<AppState>("state"));
    TAVRIN_READ(players, context.args().strings("players"));
    return Body([state, players]() -> Result<Json> {
      state->set_roster(roster_from(players));
      return Json(nullptr);
    });
  }));

  table.push_back(sync("overlay_state", with_features([](const CommandContext&, std::shared_ptr<ShellFeatures> features) {
    return Body([features]() -> Result<Json> {
      auto last = features->overlay_control().last_state_json();
      // The last state is kept as JSON text and parsed here, so the page receives a nested value
      // and not a quoted string. Parsing throws on malformed text, so whoever stores the state
      // must store valid JSON. Null means there is no last state.
      return last ? Json::parse(*last) : Json(nullptr);
    });
  })));

  table.push_back(sync("hold_overlay", with_features([](const CommandContext&, std::shared_ptr<ShellFeatures> features) {
    return Body([features]() -> Result<Json> {
      // Moves the overlay's generation on and does nothing else here: no show or hide call is
      // made.
      features->overlay_control().advance_generation();
      return Json(nullptr);
    });
  })));

  table.push_back(sync("dismiss_overlay", with_features([](const CommandContext&, std::shared_ptr<ShellFeatures> features) {
    return Body([features]() -> Result<Json> {
      // The same call serves as the hide_overlay service of update_settings, so both routes hide
      // the overlay alike.
      features->hide_overlay();
      return Json(nullptr);
    });
  })));

  table.push_back(sync("concealed", with_features([](const CommandContext&, std::shared_ptr<ShellFeatures> features) {
    return Body([features]() -> Result<Json> { return Json(features->overlay_control().concealed()); });
  })));

  table.push_back(sync("resize_overlay", [](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(features, context.state<ShellFeatures>("features"));
    TAVRIN_READ(height, context.args().number("height"));
    TAVRIN_READ(left, context.args().boolean("left"));
    TAVRIN_READ(right, context.args().boolean("right"));
    return Body([features, height, left, right]() -> Result<Json> {
      // The height is checked before the window is looked up, so an unacceptable height fails even
      // when there is no overlay.
      if (auto size = check_size(height); !size) return fail(size.error());
      auto* window = features->capture_shell().existing_overlay();
      // Without an overlay window there is nothing to resize, which counts as success.
      if (!window) return Json(nullptr);
      // The position is read when the body runs, so a setting changed since the last resize takes
      // effect with this one.
      auto position = features->state().settings().behaviour.overlay_position;
      if (auto resized = overlay::resize_overlay(features->overlay_control(), *window, {height, left, right}, position);
          !resized) {
        return fail(resized.error());
      }
      return Json(nullptr);
    });
  }));

  table.push_back(sync("resize_panel", [](const CommandContext& context) -> Arg<Body> {
    TAVRIN_READ(features, context.state<ShellFeatures>("features"));
    TAVRIN_READ(height, context.args().number("height"));
    return Body([features, height]() -> Result<Json> {
      // The panel window and the display are asked for at the time of the resize, not kept from an
      // earlier call.
      if (auto resized = features->panel().resize_panel(features->panel_window(), height, features->display_at()); !resized) {
        return fail(resized.error());
      }
      return Json(nullptr);
    });
  }));

  table.push_back(sync("hide_panel", with_features([](const CommandContext&, std::shared_ptr<ShellFeatures> features) {
    return Body([features]() -> Result<Json> {
      features->panel().hide_panel(features->panel_window());
      return Json(nullptr);
    });
  })));

  return table;
}

}  // namespace tavrin::commands
