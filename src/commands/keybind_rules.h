#pragma once
// Rules of the key-binding commands: which combinations collide, new binding ids, and
// the edits the commands make to a copy of the bindings.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/keybinds.h"
#include "config/normalize_keybinds.h"
#include "error/app_error.h"

namespace tavrin::commands {

inline constexpr std::size_t label_stored_chars = 40;
inline constexpr std::size_t label_accepted_chars = 1000;

// Whether another binding already uses `combo` (ASCII case ignored). Capture bindings of
// another system do not collide; every global binding takes part.
bool combo_in_use(const Keybinds& keybinds, std::string_view combo, const std::optional<std::string>& edited_id);

// Sets the combo of the binding with `id`; without one, appends a new binding (primary
// only when it is the first).
void add_capture_keybind(Keybinds& keybinds, const std::optional<std::string>& id, const std::string& combo);

// Sets the combo of the first binding of `action`, appending one when there is none.
void set_global_combo(Keybinds& keybinds, GlobalAction action, const std::string& combo);

// A label of at most 1000 characters and no control characters; else "that name is not valid".
Result<void> check_label(std::string_view name);
// What is stored: trimmed of white space, cut to 40 characters.
std::string stored_label(std::string_view name);

}  // namespace tavrin::commands
