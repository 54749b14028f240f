#pragma once
// Turns the key bindings into registered system shortcuts and handles their presses.

#include <functional>
#include <string>
#include <vector>

#include "ocr/candidate.h"
#include "platform/clipboard.h"
#include "platform/global_shortcuts.h"
#include "shortcuts/shortcut_action.h"
#include "shortcuts/widget_keys.h"
#include "state/app_state.h"

namespace tavrin::shortcuts {

// What a press leads to outside this module.
struct ShortcutEffects {
  std::function<void()> request_capture;
  // Hides the overlay, or first closes its side panels.
  std::function<void()> close_overlay;
  platform::Clipboard* clipboard = nullptr;
};

// Gives back every hot key, then registers the bindings' set when capture is enabled.
// Returns the combos, as written, that could not be parsed (binding order) and then
// those that could not be registered; each is logged as a warning. The keys of the
// global bindings that were taken are handed to `widget_keys`, which holds them only
// while the overlay is up; they are taken here all the same, so that a combination
// another program holds is reported.
std::vector<std::string> register_global_shortcuts(AppState& state, platform::GlobalShortcuts& shortcuts,
                                                   std::function<void(ShortcutAction)> on_press,
                                                   WidgetKeys* widget_keys = nullptr);

// The handler of every registered hot key: presses only.
void on_global_shortcut(ShortcutAction action, platform::KeyState key_state, AppState& state,
                        const ShortcutEffects& effects);

using CandidatePick = std::string (*)(const Candidate&);
std::string pick_username(const Candidate& candidate);
std::string pick_raw_text(const Candidate& candidate);

// Puts one text of the chosen candidate on the clipboard; nothing without one.
void copy_chosen_text(const AppState& state, platform::Clipboard& clipboard, CandidatePick pick);

}  // namespace tavrin::shortcuts
