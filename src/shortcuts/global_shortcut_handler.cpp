/*
 * Connects key bindings to their effects. Registration starts from an empty set of hot keys,
 * builds a table from the bindings held in the state, and takes the entries one by one; one that
 * fails is logged and reported without stopping the others. Keys other than capture then pass to
 * the widget key holder. A press comes back through the registered handler as an action, and the
 * dispatcher turns that into a capture request, an overlay close or a clipboard copy.
 */
#include "shortcuts/global_shortcut_handler.h"

#include "diagnostics/log.h"
#include "shortcuts/registration_table.h"

namespace tavrin::shortcuts {
namespace {

constexpr std::string_view log_target = "jix_lumiro_lib::shortcuts";

}  // namespace

std::vector<std::string> register_global_shortcuts(AppState& state, platform::GlobalShortcuts& shortcuts,
                                                   std::function<void(ShortcutAction)> on_press,
                                                   WidgetKeys* widget_keys) {
  // Comes before the capture check, so turning capture off leaves no earlier hot key registered.
  shortcuts.unregister_all();
  std::vector<WidgetKey> taken_widget_keys;
  if (!state.settings().behaviour.capture_enabled) {
    // The empty list replaces the keys held from the last registration; otherwise the next showing
    // of the overlay would register them again.
    if (widget_keys) widget_keys->adopt({});
    return {};
  }

  RegistrationTable table = build_registration_table(state.keybinds());
  std::vector<std::string> failures;
  for (const auto& unparsed : table.unparsed) {
    diagnostics::warn(log_target, "could not parse shortcut " + unparsed.combo + ": " + unparsed.reason);
    failures.push_back(unparsed.combo);
  }
  for (const auto& entry : table.entries) {
    // The action is captured by value because the table it comes from is gone when this function
    // returns, while the handler lives on.
    platform::GlobalShortcuts::Handler handler = [on_press, action = entry.action](platform::KeyState key) {
      if (key == platform::KeyState::Pressed && on_press) on_press(action);
    };
    auto registered = shortcuts.register_hotkey(entry.hotkey, handler);
    if (!registered) {
      diagnostics::warn(log_target,
                        "could not register shortcut " + entry.combo + ": " + registered.error().log_text());
      failures.push_back(entry.combo);
    } else if (entry.action != ShortcutAction::Capture) {
      taken_widget_keys.push_back({entry.hotkey, entry.combo, std::move(handler)});
    }
  }
  if (widget_keys) widget_keys->adopt(std::move(taken_widget_keys));
  return failures;
}

void on_global_shortcut(ShortcutAction action, platform::KeyState key_state, AppState& state,
                        const ShortcutEffects& effects) {
  if (key_state == platform::KeyState::Released) return;
  switch (action) {
    // An effect left unset makes the press do nothing.
    case ShortcutAction::Capture:
      if (effects.request_capture) effects.request_capture();
      return;
    case ShortcutAction::CloseOverlay:
      if (effects.close_overlay) effects.close_overlay();
      return;
    case ShortcutAction::CopyUsername:
      if (effects.clipboard) copy_chosen_text(state, *effects.clipboard, pick_username);
      return;
    case ShortcutAction::CopyRawText:
      if (effects.clipboard) copy_chosen_text(state, *effects.clipboard, pick_raw_text);
      return;
  }
}

std::string pick_username(const Candidate& candidate) { return candidate.username; }
std::string pick_raw_text(const Candidate& candidate) { return candidate.raw; }

void copy_chosen_text(const AppState& state, platform::Clipboard& clipboard, CandidatePick pick) {
  // The state hands out a copy; its lock is not held while the clipboard is written.
  std::optional<Candidate> chosen = state.chosen_candidate();
  // Without a chosen candidate the clipboard keeps what it had.
  if (!chosen) return;
  (void)clipboard.write_text(pick(*chosen));
}

}  // namespace tavrin::shortcuts
