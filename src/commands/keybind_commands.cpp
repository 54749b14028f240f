/*
 * Turns requests to change key bindings into an edit of a copy, a save and a new registration.
 * Each entry reads the state and arguments; its Body builds a KeybindServices, calls an edit
 * function and passes the result through as_json. The edits check their input, take `current` from
 * the state, change `next` and hand both to store_and_register_keybinds, which can go back to
 * `current`. pause_shortcuts edits no bindings and calls the desktop directly.
 */
#include "commands/keybind_commands.h"

#include <algorithm>

#include "commands/checks.h"
#include "commands/command_entry.h"
#include "commands/keybind_rules.h"
#include "config/keybinds_json.h"
#include "config/variant_names.h"
#include "state/save_keybinds.h"

namespace tavrin::commands {
namespace {

using Json = nlohmann::ordered_json;

Arg<Platform> read_platform(const Arguments& args, std::string_view key) {
  return args.variant<Platform>(key, platform_names);
}

Arg<GlobalAction> read_global_action(const Arguments& args, std::string_view key) {
  return args.variant<GlobalAction>(key, global_action_names);
}

// A conflict is still a success here: the page gets the bindings with `conflict` true and must
// look at that flag. Only an error in the reply becomes a failed command.
Result<Json> as_json(Result<KeybindsReply> reply) {
  if (!reply) return fail(reply.error());
  return Json{{"keybinds", keybinds_to_json(reply->keybinds)}, {"conflict", reply->conflict}};
}

// Both callbacks hold references, so the result must not outlive `services` or `state`; each Body
// builds a fresh one and uses it within a single call.
KeybindServices keybind_services(const CommandServices& services, AppState& state) {
  return {state,
          [&services, &state](const Keybinds& keybinds) -> Result<void> {
            auto saved = save_keybinds(state, services.folders, keybinds);
            if (!saved) return fail(saved.error());
            return {};
          },
          [&services] { return services.desktop.register_global_shortcuts(); }};
}

}  // namespace

// `previous` must be the bindings stored before the edit, since they are written back on refusal.
// `combo` is the combination the command asked for, or nullopt when it set none; then no failed
// registration undoes the change.
Result<KeybindsReply> store_and_register_keybinds(const KeybindServices& services, const Keybinds& previous,
                                                  const Keybinds& next, const std::optional<std::string>& combo) {
  // Saving comes first because register_shortcuts is given no bindings: the new ones must already
  // be stored when it runs. If the save fails, nothing is registered.
  if (auto saved = services.save(next); !saved) return fail(saved.error());
  std::vector<std::string> failed = services.register_shortcuts();
  // Just the requested combo counts, compared exactly. If "Ctrl+K" was asked for and `failed`
  // holds only "Alt+P", the change stays; if `failed` holds "Ctrl+K", the old bindings come back.
  if (combo && std::find(failed.begin(), failed.end(), *combo) != failed.end()) {
    if (auto restored = services.save(previous); !restored) return fail(restored.error());
    (void)services.register_shortcuts();
    return KeybindsReply{previous, true};
  }
  return KeybindsReply{next, false};
}

Result<KeybindsReply> save_capture_keybind(const KeybindServices& services, const std::optional<std::string>& id,
                                           const std::string& combo) {
  if (id) {
    if (auto checked = check_id(*id); !checked) return fail(checked.error());
  }
  if (auto parsed = parse_combo(combo); !parsed) return fail(parsed.error());
  Keybinds current = services.state.keybinds();
  // Passing `id` keeps the edited binding from being compared with itself, so saving its own combo
  // again is no conflict.
  if (combo_in_use(current, combo, id)) return KeybindsReply{current, true};
  Keybinds next = current;
  add_capture_keybind(next, id, combo);
  return store_and_register_keybinds(services, current, next, combo);
}

// A new platform can create a conflict though the combo stays: two bindings may share a combo
// while their platforms differ, and collide once one moves to the other's platform or to Any.
Result<KeybindsReply> label_capture_keybind(const KeybindServices& services, const std::string& id,
                                            const std::string& name, Platform platform) {
  if (auto checked = check_id(id); !checked) return fail(checked.error());
  if (auto checked = check_label(name); !checked) return fail(checked.error());
  Keybinds current = services.state.keybinds();
  Keybinds next = current;
  auto edited =
      std::find_if(next.capture.begin(), next.capture.end(), [&](const CaptureKeybind& b) { return b.id == id; });
  if (edited != next.capture.end()) {
    edited->name = stored_label(name);
    edited->platform = platform;
    // The test reads `next`, not `current`, because combo_in_use looks up the edited binding's
    // platform in the bindings it is given and must see the new one.
    if (combo_in_use(next, edited->combo, id)) return KeybindsReply{current, true};
  }
  // No combo is passed, since none was changed; a shortcut the system cannot register does not
  // undo a new label.
  return store_and_register_keybinds(services, current, next, std::nullopt);
}

Result<KeybindsReply> delete_capture_keybind(const KeybindServices& services, const std::string& id) {
  if (auto checked = check_id(id); !checked) return fail(checked.error());
  Keybinds current = services.state.keybinds();
  Keybinds next = current;
  std::erase_if(next.capture, [&](const CaptureKeybind& b) { return b.id == id; });
  // Bindings that remain after a deletion include a primary one. With A (primary), B and C,
  // deleting A makes B, now first, the primary; deleting C changes no flag. An empty list has no
  // front to mark.
  bool has_primary =
      std::any_of(next.capture.begin(), next.capture.end(), [](const CaptureKeybind& b) { return b.is_primary; });
  if (!next.capture.empty() && !has_primary) next.capture.front().is_primary = true;
  return store_and_register_keybinds(services, current, next, std::nullopt);
}

Result<KeybindsReply> promote_capture_keybind(const KeybindServices& services, const std::string& id) {
  if (auto checked = check_id(id); !checked) return fail(checked.error());
  Keybinds current = services.state.keybinds();
  Keybinds next = current;
  for (auto& binding : next.capture) binding.is_primary = binding.id == id;
  return store_and_register_keybinds(services, current, next, std::nullopt);
}

Result<KeybindsReply> save_global_keybind(const KeybindServices& services, GlobalAction action,
                                          const std::string& combo) {
  if (auto parsed = parse_combo(combo); !parsed) return fail(parsed.error());
  Keybinds current = services.state.keybinds();
  // With no edited id the platform counts as Any, so the combo is compared with capture bindings
  // of every platform and with the global ones.
  if (combo_in_use(current, combo, std::nullopt)) return KeybindsReply{current, true};
  Keybinds next = current;
  set_global_combo(next, action, combo);
  return store_and_register_keybinds(services, current, next, combo);
}

// The entries hold `services` by reference, so it must outlive the table. Arguments are copied
// into each Body, which runs after the reading function has returned.
void add_keybind_commands(std::vector<CommandEntry>& table, const CommandServices& services) {
  // Each reads the state under "features": the desktop features work on the state the
  // set-up step made.
  table.push_back(sync("save_capture_keybind", [&services](const CommandContext& context) -> Arg<Body> {
    auto state_read = context.state(services.states.app, "features");
    if (!state_read) return rejection(state_read);
    auto state = std::move(*state_read);
    auto id_read = context.args().optional_string("id");
    if (!id_read) return rejection(id_read);
    auto id = std::move(*id_read);
    auto combo_read = context.args().string("combo");
    if (!combo_read) return rejection(combo_read);
    auto combo = std::move(*combo_read);
    return Body([&services, state, id, combo] {
      return as_json(save_capture_keybind(keybind_services(services, *state), id, combo));
    });
  }));

  table.push_back(sync("label_capture_keybind", [&services](const CommandContext& context) -> Arg<Body> {
    auto state_read = context.state(services.states.app, "features");
    if (!state_read) return rejection(state_read);
    auto state = std::move(*state_read);
    auto id_read = context.args().string("id");
    if (!id_read) return rejection(id_read);
    auto id = std::move(*id_read);
    auto name_read = context.args().string("name");
    if (!name_read) return rejection(name_read);
    auto name = std::move(*name_read);
    auto platform_read = read_platform(context.args(), "platform");
    if (!platform_read) return rejection(platform_read);
    auto platform = std::move(*platform_read);
    return Body([&services, state, id, name, platform] {
      return as_json(label_capture_keybind(keybind_services(services, *state), id, name, platform));
    });
  }));

  table.push_back(sync("delete_capture_keybind", [&services](const CommandContext& context) -> Arg<Body> {
    auto state_read = context.state(services.states.app, "features");
    if (!state_read) return rejection(state_read);
    auto state = std::move(*state_read);
    auto id_read = context.args().string("id");
    if (!id_read) return rejection(id_read);
    auto id = std::move(*id_read);
    return Body(
        [&services, state, id] { return as_json(delete_capture_keybind(keybind_services(services, *state), id)); });
  }));

  table.push_back(sync("promote_capture_keybind", [&services](const CommandContext& context) -> Arg<Body> {
    auto state_read = context.state(services.states.app, "features");
    if (!state_read) return rejection(state_read);
    auto state = std::move(*state_read);
    auto id_read = context.args().string("id");
    if (!id_read) return rejection(id_read);
    auto id = std::move(*id_read);
    return Body(
        [&services, state, id] { return as_json(promote_capture_keybind(keybind_services(services, *state), id)); });
  }));

  // The state is read just to reject the call until it exists; its value is not kept, as pausing
  // goes straight to the desktop.
  table.push_back(sync("pause_shortcuts", [&services](const CommandContext& context) -> Arg<Body> {
    auto state_read = context.state(services.states.app, "features");
    if (!state_read) return rejection(state_read);
    auto paused_read = context.args().boolean("paused");
    if (!paused_read) return rejection(paused_read);
    bool paused = *paused_read;
    return Body([&services, paused]() -> Result<Json> {
      services.desktop.pause_global_shortcuts(paused);
      return Json(nullptr);
    });
  }));

  table.push_back(sync("save_global_keybind", [&services](const CommandContext& context) -> Arg<Body> {
    auto state_read = context.state(services.states.app, "features");
    if (!state_read) return rejection(state_read);
    auto state = std::move(*state_read);
    auto action_read = read_global_action(context.args(), "action");
    if (!action_read) return rejection(action_read);
    auto action = std::move(*action_read);
    auto combo_read = context.args().string("combo");
    if (!combo_read) return rejection(combo_read);
    auto combo = std::move(*combo_read);
    return Body([&services, state, action, combo] {
      return as_json(save_global_keybind(keybind_services(services, *state), action, combo));
    });
  }));
}

}  // namespace tavrin::commands
