#include "commands/keybind_commands.h"

#include <algorithm>

#include "commands/checks.h"
#include "commands/keybind_rules.h"

namespace tavrin::commands {

Result<KeybindsReply> store_and_register_keybinds(const KeybindServices& services, const Keybinds& previous,
                                                  const Keybinds& next, const std::optional<std::string>& combo) {
  if (auto saved = services.save(next); !saved) return fail(saved.error());
  std::vector<std::string> failed = services.register_shortcuts();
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
  if (combo_in_use(current, combo, id)) return KeybindsReply{current, true};
  Keybinds next = current;
  add_capture_keybind(next, id, combo);
  return store_and_register_keybinds(services, current, next, combo);
}

Result<KeybindsReply> label_capture_keybind(const KeybindServices& services, const std::string& id,
                                            const std::string& name, Platform platform) {
  if (auto checked = check_id(id); !checked) return fail(checked.error());
  if (auto checked = check_label(name); !checked) return fail(checked.error());
  Keybinds current = services.state.keybinds();
  Keybinds next = current;
  auto edited = std::find_if(next.capture.begin(), next.capture.end(), [&](const CaptureKeybind& b) { return b.id == id; });
  if (edited != next.capture.end()) {
    edited->name = stored_label(name);
    edited->platform = platform;
    if (combo_in_use(next, edited->combo, id)) return KeybindsReply{current, true};
  }
  return store_and_register_keybinds(services, current, next, std::nullopt);
}

Result<KeybindsReply> delete_capture_keybind(const KeybindServices& services, const std::string& id) {
  if (auto checked = check_id(id); !checked) return fail(checked.error());
  Keybinds current = services.state.keybinds();
  Keybinds next = current;
  std::erase_if(next.capture, [&](const CaptureKeybind& b) { return b.id == id; });
  bool has_primary = std::any_of(next.capture.begin(), next.capture.end(), [](const CaptureKeybind& b) { return b.is_primary; });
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

Result<KeybindsReply> save_global_keybind(const KeybindServices& services, GlobalAction action, const std::string& combo) {
  if (auto parsed = parse_combo(combo); !parsed) return fail(parsed.error());
  Keybinds current = services.state.keybinds();
  if (combo_in_use(current, combo, std::nullopt)) return KeybindsReply{current, true};
  Keybinds next = current;
  set_global_combo(next, action, combo);
  return store_and_register_keybinds(services, current, next, combo);
}

}  // namespace tavrin::commands
