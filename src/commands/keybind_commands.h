#pragma once
// The five key-binding commands. Each edits a copy of the stored bindings, refuses a
// combination another binding uses, saves, registers the shortcuts again, and undoes a
// change whose new combination the system would not register. Both refusals are a
// conflict in the reply, not an error.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_services.h"
#include "commands/dispatcher.h"
#include "config/keybinds.h"
#include "error/app_error.h"
#include "state/app_state.h"

namespace tavrin::commands {

struct KeybindsReply {
  Keybinds keybinds;
  // The requested combination was refused; `keybinds` are those from before the command.
  bool conflict = false;

  bool operator==(const KeybindsReply&) const = default;
};

struct KeybindServices {
  AppState& state;
  // Stores the bindings in the state, then writes keybinds.json.
  std::function<Result<void>(const Keybinds&)> save;
  // Registers the shortcuts again; returns the combos that failed.
  std::function<std::vector<std::string>()> register_shortcuts;
};

Result<KeybindsReply> store_and_register_keybinds(const KeybindServices& services, const Keybinds& previous,
                                                  const Keybinds& next, const std::optional<std::string>& combo);

Result<KeybindsReply> save_capture_keybind(const KeybindServices& services, const std::optional<std::string>& id,
                                           const std::string& combo);
Result<KeybindsReply> label_capture_keybind(const KeybindServices& services, const std::string& id,
                                            const std::string& name, Platform platform);
Result<KeybindsReply> delete_capture_keybind(const KeybindServices& services, const std::string& id);
Result<KeybindsReply> promote_capture_keybind(const KeybindServices& services, const std::string& id);
Result<KeybindsReply> save_global_keybind(const KeybindServices& services, GlobalAction action,
                                          const std::string& combo);

void add_keybind_commands(std::vector<CommandEntry>& table, const CommandServices& services);

}  // namespace tavrin::commands
