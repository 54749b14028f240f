/*
 * Supplies the built-in bindings: one primary capture shortcut for any platform and one shortcut
 * for each overlay action.
 */
#include "config/keybinds.h"

namespace tavrin {

std::string_view default_combo(GlobalAction action) {
  switch (action) {
    case GlobalAction::CloseOverlay:
      return "Escape";
    case GlobalAction::CopyUsername:
      return "CommandOrControl+Shift+C";
    case GlobalAction::CopyRawText:
      return "CommandOrControl+Shift+R";
  }
  // Reached just for a value outside the enumerators; the empty result then reads as unbound.
  return {};
}

Keybinds default_keybinds() {
  Keybinds keybinds;
  keybinds.capture.push_back(CaptureKeybind{.id = "capture-default",
                                            .combo = "CommandOrControl+Shift+X",
                                            .is_primary = true,
                                            .name = {},
                                            .platform = Platform::Any});
  // Combos come from default_combo, so a fresh list and an action added at start-up get the same
  // keys.
  for (auto action : {GlobalAction::CloseOverlay, GlobalAction::CopyUsername, GlobalAction::CopyRawText}) {
    keybinds.global.push_back(GlobalKeybind{.action = action, .combo = std::string(default_combo(action))});
  }
  return keybinds;
}

}  // namespace tavrin
