/*
 * Follows global shortcuts from their written form to their effect: a combination is parsed into a
 * hot key, the bindings become a registration table, the table is registered with the system, and
 * a press is dispatched as a capture, a hide or a copy. The system and the clipboard are replaced
 * by fakes that record calls and run handlers directly on the test thread. Close and copy keys can
 * be tied to the overlay through WidgetKeys, which takes them when it is shown and gives them back
 * when it is hidden.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "config/variant_names.h"
#include "shortcuts/global_shortcut_handler.h"
#include "shortcuts/registration_table.h"
#include "shortcuts/widget_keys.h"
#include "support/log_capture.h"

namespace tavrin::shortcuts {
namespace {

using platform::HotKey;
using platform::KeyState;

// Keeps handlers in the order they were registered and accepts the same hot key twice, so a double
// registration would show up as a longer list or a handler run twice. holds() and press() compare
// the key alone and ignore modifiers, while unregister_hotkey() compares the whole hot key.
struct FakeShortcuts final : platform::GlobalShortcuts {
  std::vector<std::pair<HotKey, Handler>> held;
  // Bare keys without modifiers: "C" refuses Ctrl+Shift+C as well as any other combination on C.
  // The list is read at registration, so changing it later leaves keys already held untouched.
  std::vector<std::string> refused_keys;
  // Counts only releases of everything at once, not those of a single hot key.
  int unregister_calls = 0;

  void unregister_all() override {
    ++unregister_calls;
    held.clear();
  }
  void unregister_hotkey(const HotKey& hotkey) override {
    std::erase_if(held, [&](const auto& entry) { return entry.first == hotkey; });
  }
  bool holds(const std::string& key) const {
    return std::any_of(held.begin(), held.end(), [&](const auto& entry) { return entry.first.key == key; });
  }
  Result<void> register_hotkey(const HotKey& hotkey, Handler handler) override {
    for (const auto& key : refused_keys) {
      if (key == hotkey.key) return fail(AppError::runtime("the combination is taken by another program"));
    }
    held.emplace_back(hotkey, std::move(handler));
    return {};
  }
  // The handler runs while the list is being walked, so it must not register or release keys
  // itself; that would invalidate the iteration.
  void press(const std::string& key, KeyState state = KeyState::Pressed) {
    for (auto& [hotkey, handler] : held) {
      if (hotkey.key == key) handler(state);
    }
  }
};

struct FakeClipboard final : platform::Clipboard {
  std::vector<std::string> written;
  Result<void> write_text(std::string_view text) override {
    written.emplace_back(text);
    return {};
  }
};

Keybinds bindings(std::vector<CaptureKeybind> capture, std::vector<GlobalKeybind> global) { return {capture, global}; }

// The platform defaults to Any so that a binding takes part wherever the tests run, unless a test
// is about platforms.
CaptureKeybind capture_binding(std::string id, std::string combo, Platform platform = Platform::Any) {
  return {std::move(id), std::move(combo), false, "", platform};
}

TEST(HotKeyParsing, AcceptsTheModifierAndKeyVocabulary) {
  struct Case {
    const char* combo;
    std::uint8_t modifiers;
    const char* key;
  };
  using M = platform::Modifier;
  // Modifiers are folded into one bit set, so the order in which a combination names them has no
  // influence on the comparison.
  auto bits = [](std::initializer_list<M> ms) {
    std::uint8_t out = 0;
    for (auto m : ms) out |= static_cast<std::uint8_t>(m);
    return out;
  };
  // Words are matched without regard to case and the key comes back in one spelling:
  // "ctrl+shift+x" gives "X". Option counts as Alt, Command as Super, and both CommandOrControl
  // and CmdOrCtrl as Control. A key without modifiers, such as F24, is accepted with a bit set of
  // 0.
  const Case cases[] = {
      {"CommandOrControl+Shift+X", bits({M::Control, M::Shift}), "X"},
      {"ctrl+shift+x", bits({M::Control, M::Shift}), "X"},
      {"CmdOrCtrl+Alt+F12", bits({M::Control, M::Alt}), "F12"},
      {"Option+Super+Space", bits({M::Alt, M::Super}), "Space"},
      {"Command+Escape", bits({M::Super}), "Escape"},
      {"F24", 0, "F24"},
      {"Shift+7", bits({M::Shift}), "7"},
      {"Control+Up", bits({M::Control}), "Up"},
      {"Alt+Backspace", bits({M::Alt}), "Backspace"},
      {"Tab", 0, "Tab"},
      {"Enter", 0, "Enter"},
      {"Delete", 0, "Delete"},
  };
  for (const auto& c : cases) {
    auto parsed = platform::parse_hotkey(c.combo);
    ASSERT_TRUE(parsed) << c.combo << ": " << parsed.error();
    EXPECT_EQ(parsed->modifiers, c.modifiers) << c.combo;
    EXPECT_EQ(parsed->key, c.key) << c.combo;
  }
}

TEST(HotKeyParsing, RefusesEmptyUnknownAndMisplacedWords) {
  // The first three have an empty word at a plus sign, "Ctrl+Shift" has no key, Hyper is not a
  // known modifier, and "Ctrl+X+Shift" puts a modifier after the key. F25 and F0 are outside the
  // range of function keys, in which F24 is still valid.
  for (const char* combo : {"Ctrl++X", "Ctrl+X+", "+X", "Ctrl+Shift", "Hyper+X", "Ctrl+X+Shift", "F25", "F0", ""}) {
    EXPECT_FALSE(platform::parse_hotkey(combo)) << combo;
  }
}

TEST(HotKeyParsing, CommandOrControlIsControlHere) {
  EXPECT_EQ(*platform::parse_hotkey("Ctrl+Shift+X"), *platform::parse_hotkey("CommandOrControl+Shift+X"));
  EXPECT_EQ(*platform::parse_hotkey("shift+ctrl+x"), *platform::parse_hotkey("CMDORCONTROL+SHIFT+X"));
  EXPECT_FALSE(*platform::parse_hotkey("Super+X") == *platform::parse_hotkey("Ctrl+X"));
}

TEST(RegistrationTable, FirstBindingOfAHotKeyKeepsIt) {
  // Binding "a" takes the hot key first. "b" and CopyUsername parse to the same one and are
  // dropped without being listed as unparsed, and "mac" is left out for its platform. That leaves
  // "a", "win" and CloseOverlay, in that order, while "Ctrl++R" goes to the unparsed list.
  Keybinds keys = bindings({capture_binding("a", "Ctrl+Shift+X"), capture_binding("b", "ctrl+shift+x"),
                            capture_binding("mac", "Alt+M", Platform::Macos),
                            capture_binding("win", "Alt+W", Platform::Windows), capture_binding("empty", "")},
                           {{GlobalAction::CopyUsername, "CommandOrControl+Shift+X"},
                            {GlobalAction::CloseOverlay, "Escape"},
                            {GlobalAction::CopyRawText, "Ctrl++R"}});
  RegistrationTable table = build_registration_table(keys);
  ASSERT_EQ(table.entries.size(), 3u);
  EXPECT_EQ(table.entries[0].combo, "Ctrl+Shift+X");
  EXPECT_EQ(table.entries[0].action, ShortcutAction::Capture);
  EXPECT_EQ(table.entries[1].combo, "Alt+W");
  EXPECT_EQ(table.entries[2].action, ShortcutAction::CloseOverlay);
  ASSERT_EQ(table.unparsed.size(), 1u);
  EXPECT_EQ(table.unparsed[0].combo, "Ctrl++R");
}

// The snapshot tells the Keybinds page which platform's bindings are active here.
TEST(RegistrationTable, RegistersTheBindingsOfTheReportedPlatformAndNoOther) {
  for (Platform platform : {Platform::Any, Platform::Windows, Platform::Macos}) {
    RegistrationTable table = build_registration_table(bindings({capture_binding("a", "Alt+A", platform)}, {}));
    // With Windows as the registered platform, for instance, the three rounds expect 1, 1 and 0
    // entries.
    bool expected = platform == Platform::Any || platform == registered_platform;
    EXPECT_EQ(table.entries.size(), expected ? 1u : 0u) << variant_name(platform);
  }
}

TEST(RegisterGlobalShortcuts, ReportsUnparsedThenRefusedCombosAndLogsThem) {
  testing::LogCapture log;
  AppState state(default_settings(),
                 bindings({capture_binding("a", "Ctrl+Shift+X"), capture_binding("bad", "Ctrl+Nope")},
                          {{GlobalAction::CloseOverlay, "Escape"}, {GlobalAction::CopyUsername, "Ctrl+Shift+C"}}));
  FakeShortcuts shortcuts;
  shortcuts.refused_keys = {"C"};
  auto failed = register_global_shortcuts(state, shortcuts, [](ShortcutAction) {});
  // Of four bindings, "Ctrl+Nope" fails in parsing and never reaches the system, and
  // "Ctrl+Shift+C" is refused by it. One failure does not stop the rest, so X and Escape are held.
  // Escape is taken at once because no WidgetKeys is passed here.
  EXPECT_EQ(failed, (std::vector<std::string>{"Ctrl+Nope", "Ctrl+Shift+C"}));
  EXPECT_EQ(shortcuts.held.size(), 2u);
  EXPECT_TRUE(log.contains("could not parse shortcut Ctrl+Nope: "));
  EXPECT_TRUE(log.contains("could not register shortcut Ctrl+Shift+C: the combination is taken by another program"));
}

TEST(RegisterGlobalShortcuts, CaptureOffRegistersNothingAndReleasesEverything) {
  Settings off = default_settings();
  off.behaviour.capture_enabled = false;
  AppState state(off, default_keybinds());
  FakeShortcuts shortcuts;
  // Plays the part of a key left from an earlier registration. It must be gone afterwards even
  // though nothing new is registered.
  shortcuts.held.emplace_back(HotKey{}, [](KeyState) {});
  EXPECT_TRUE(register_global_shortcuts(state, shortcuts, [](ShortcutAction) {}).empty());
  EXPECT_TRUE(shortcuts.held.empty());
  EXPECT_EQ(shortcuts.unregister_calls, 1);
}

TEST(WidgetKeys, AreHeldOnlyWhileTheOverlayIsUp) {
  // The steps share one set of keys and run in order, each starting from what the one before left
  // behind. Moving or removing a step changes what the later ones test.
  struct Step {
    const char* name;
    std::function<void(WidgetKeys&, std::function<void()> register_again)> act;
    bool widget_keys_held;
  };
  const Step steps[] = {
      {"registered while hidden", [](WidgetKeys&, auto register_again) { register_again(); }, false},
      {"overlay shown", [](WidgetKeys& keys, auto) { keys.overlay_shown(); }, true},
      {"shown twice", [](WidgetKeys& keys, auto) { keys.overlay_shown(); }, true},
      {"registered again while up", [](WidgetKeys&, auto register_again) { register_again(); }, true},
      {"overlay hidden", [](WidgetKeys& keys, auto) { keys.overlay_hidden(); }, false},
      {"hidden twice", [](WidgetKeys& keys, auto) { keys.overlay_hidden(); }, false},
  };
  AppState state(default_settings(), default_keybinds());
  FakeShortcuts shortcuts;
  WidgetKeys keys(shortcuts);
  int hides = 0;
  // The clipboard may be null here because the test presses Escape alone and never a copy key.
  ShortcutEffects effects{[] {}, [&] { ++hides; }, nullptr};
  // Passing the widget keys hands the close and copy bindings over to them, so whether those are
  // taken now depends on the overlay being up. The capture binding is registered either way.
  auto register_again = [&] {
    register_global_shortcuts(
        state, shortcuts, [&](ShortcutAction action) { on_global_shortcut(action, KeyState::Pressed, state, effects); },
        &keys);
  };
  for (const auto& step : steps) {
    step.act(keys, register_again);
    // Close, copy username and copy raw text follow the overlay.
    for (const char* key : {"Escape", "C", "R"})
      EXPECT_EQ(shortcuts.holds(key), step.widget_keys_held) << step.name << ": " << key;
    // The capture key stays whatever the overlay does.
    EXPECT_TRUE(shortcuts.holds("X")) << step.name;
  }
  // The last step left the overlay hidden, so it has to be shown again before Escape has a handler
  // to press.
  keys.overlay_shown();
  shortcuts.press("Escape");
  EXPECT_EQ(hides, 1);
}

TEST(WidgetKeys, ACombinationTakenWhileHiddenIsLoggedWhenShown) {
  testing::LogCapture log;
  AppState state(default_settings(), default_keybinds());
  FakeShortcuts shortcuts;
  WidgetKeys keys(shortcuts);
  EXPECT_TRUE(register_global_shortcuts(
                  state, shortcuts, [](ShortcutAction) {}, &keys)
                  .empty());
  // Set only after registration, which returned no failures because the hidden overlay's keys had
  // not been tried yet. The refusal then comes up when the overlay is shown, too late for that
  // returned list, and is found in the log.
  shortcuts.refused_keys = {"Escape"};
  keys.overlay_shown();
  EXPECT_FALSE(shortcuts.holds("Escape"));
  EXPECT_TRUE(log.contains("could not register shortcut Escape: the combination is taken by another program"));
}

TEST(WidgetKeys, CaptureOffHoldsNoneEvenWhileShown) {
  Settings off = default_settings();
  off.behaviour.capture_enabled = false;
  AppState state(off, default_keybinds());
  FakeShortcuts shortcuts;
  WidgetKeys keys(shortcuts);
  keys.overlay_shown();
  register_global_shortcuts(
      state, shortcuts, [](ShortcutAction) {}, &keys);
  // Hiding and showing again covers the second way to take the keys: neither registering while
  // shown nor a later showing may bring them back when capture is off.
  keys.overlay_hidden();
  keys.overlay_shown();
  EXPECT_TRUE(shortcuts.held.empty());
}

TEST(OnGlobalShortcut, PressesDispatchAndReleasesDoNothing) {
  AppState state(default_settings(), default_keybinds());
  FakeShortcuts shortcuts;
  FakeClipboard clipboard;
  int captures = 0, hides = 0;
  ShortcutEffects effects{[&] { ++captures; }, [&] { ++hides; }, &clipboard};
  // No widget keys are passed, so the close and copy keys are held from the start and can be
  // pressed without an overlay.
  register_global_shortcuts(
      state, shortcuts, [&](ShortcutAction action) { on_global_shortcut(action, KeyState::Pressed, state, effects); });

  shortcuts.press("C");  // copyUsername before any capture: nothing to copy
  EXPECT_TRUE(clipboard.written.empty());

  Candidate chosen;
  chosen.username = "KestrelNine";
  // Differs from the username so that the clipboard record tells the two copy actions apart.
  chosen.raw = "@KestrelNine:";
  state.set_chosen_candidate(chosen);
  shortcuts.press("X");
  // The callback above passes Pressed whatever arrives, so the registered handler itself has to
  // drop a release. If it did not, captures would reach 2.
  shortcuts.press("X", KeyState::Released);
  shortcuts.press("Escape");
  shortcuts.press("C");
  shortcuts.press("R");
  EXPECT_EQ(captures, 1);
  EXPECT_EQ(hides, 1);
  EXPECT_EQ(clipboard.written, (std::vector<std::string>{"KestrelNine", "@KestrelNine:"}));
}

}  // namespace
}  // namespace tavrin::shortcuts
