/*
 * Turns bindings into a table with one entry per hot key. Every binding passes through the same
 * step, which drops empty combos, sets aside those that do not parse and skips a hot key already
 * in the table.
 */
#include "shortcuts/registration_table.h"

#include <algorithm>

namespace tavrin::shortcuts {
namespace {

bool registered_here(Platform platform) { return platform == Platform::Any || platform == registered_platform; }

void add_binding(RegistrationTable& table, const std::string& combo, ShortcutAction action) {
  if (combo.empty()) return;
  auto parsed = platform::parse_hotkey(combo);
  if (!parsed) {
    table.unparsed.push_back({combo, parsed.error()});
    return;
  }
  // Compares the parsed hot keys rather than the text, so two spellings that parse alike count as
  // one.
  bool taken = std::any_of(table.entries.begin(), table.entries.end(),
                           [&](const TableEntry& entry) { return entry.hotkey == *parsed; });
  // If F8 is bound to capture and again to a global action, only the capture entry remains, and
  // the second is not listed as unparsed.
  if (taken) return;
  table.entries.push_back({std::move(*parsed), combo, action});
}

}  // namespace

ShortcutAction action_of(GlobalAction action) {
  switch (action) {
    case GlobalAction::CloseOverlay:
      return ShortcutAction::CloseOverlay;
    case GlobalAction::CopyUsername:
      return ShortcutAction::CopyUsername;
    case GlobalAction::CopyRawText:
      return ShortcutAction::CopyRawText;
  }
  return ShortcutAction::CloseOverlay;
}

RegistrationTable build_registration_table(const Keybinds& keybinds) {
  RegistrationTable table;
  for (const auto& binding : keybinds.capture) {
    if (registered_here(binding.platform)) add_binding(table, binding.combo, ShortcutAction::Capture);
  }
  for (const auto& binding : keybinds.global) add_binding(table, binding.combo, action_of(binding.action));
  return table;
}

}  // namespace tavrin::shortcuts
