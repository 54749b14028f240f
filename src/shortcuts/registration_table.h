#pragma once
// The set of hot keys that the key bindings ask for: capture bindings first (those for
// this system or any system), then the global bindings, the first binding of a hot key
// keeping it.

#include <string>
#include <vector>

#include "config/keybinds.h"
#include "platform/hotkey.h"
#include "shortcuts/shortcut_action.h"

namespace tavrin::shortcuts {

// Besides the bindings for any system, the capture bindings marked for this platform are
// registered; the settings pages learn it from the snapshot rather than guess it.
inline constexpr Platform registered_platform = Platform::Windows;

struct TableEntry {
  platform::HotKey hotkey;
  // As written in the binding.
  std::string combo;
  ShortcutAction action = ShortcutAction::Capture;
};

struct UnparsedCombo {
  std::string combo;
  std::string reason;
};

struct RegistrationTable {
  std::vector<TableEntry> entries;
  // In binding order.
  std::vector<UnparsedCombo> unparsed;
};

RegistrationTable build_registration_table(const Keybinds& keybinds);

}  // namespace tavrin::shortcuts
