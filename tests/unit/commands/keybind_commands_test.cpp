/*
 * Exercises the keybind, settings, candidate and roster commands against an in-memory AppState,
 * with callbacks standing in for the disk and for system registration. Most keybind tests build a
 * Harness, hand its services() to a command, and then compare the reply with the saves, the
 * registration count and the state left behind. Commands can fall short in two ways that the tests
 * keep apart: a successful Result whose conflict flag is set, and an error Result for bad
 * arguments or a failed write. The settings test logs each callback by name, so it checks the
 * order of effects as well as the outcome.
 */
#include "commands/keybind_commands.h"

#include <gtest/gtest.h>

#include "commands/capture_commands.h"
#include "commands/keybind_rules.h"
#include "commands/settings_command.h"

namespace tavrin::commands {
namespace {

// The fields are filled in the order id, combo, primary flag, name, platform, so the last two
// parameters arrive in the opposite order to the fields. The name is left empty.
CaptureKeybind binding(std::string id, std::string combo, Platform platform = Platform::Any, bool primary = false) {
  return {std::move(id), std::move(combo), primary, "", platform};
}

// Keeps what a real store would: the saves in order, and which combos the system refuses.
struct Harness {
  AppState state{default_settings(), default_keybinds()};
  std::vector<Keybinds> saves;
  std::vector<std::string> refused;
  bool save_fails = false;
  int registrations = 0;

  // The callbacks capture `this`, so the harness must stay alive and in place for as long as the
  // returned services are used.
  KeybindServices services() {
    return {state,
            [this](const Keybinds& k) -> Result<void> {
              // State is replaced before the failure check, so a failed save still leaves the new
              // bindings in memory and adds nothing to `saves`.
              state.set_keybinds(k);
              if (save_fails) return fail(AppError::runtime("disk full"));
              saves.push_back(k);
              return {};
            },
            [this] {
              ++registrations;
              std::vector<std::string> failed;
              // Reads the bindings at call time, so it sees whatever the latest save put into the
              // state. The match with `refused` is exact, including case.
              for (const auto& b : state.keybinds().capture) {
                for (const auto& r : refused) {
                  if (b.combo == r) failed.push_back(b.combo);
                }
              }
              return failed;
            }};
  }
};

TEST(ComboInUse, FollowsPlatformsAndIgnoresCase) {
  // The two platform-bound entries allow overlap to be tested, and the entry with an empty combo
  // would match the empty query if blanks were not skipped.
  Keybinds keys{{binding("w", "Alt+1", Platform::Windows), binding("m", "Alt+2", Platform::Macos), binding("e", "")},
                {{GlobalAction::CopyUsername, "CommandOrControl+Shift+C"}}};
  // `edited` is the id of the binding being changed, and nullopt means a new one. The first row
  // shows that editing a capture binding does not exempt it from clashing with a global one.
  struct Case {
    const char* combo;
    std::optional<std::string> edited;
    bool in_use;
  } cases[] = {
      {"commandorcontrol+shift+c", std::string("w"), true},
      {"alt+1", std::nullopt, true},       // a new binding is "any": collides with windows
      {"Alt+1", std::string("w"), false},  // its own entry is skipped
      {"Alt+1", std::string("m"), false},  // macos and windows may share
      {"Alt+2", std::string("w"), false},
      {"", std::nullopt, false},  // empty combos never collide
      {"Alt+3", std::nullopt, false},
  };
  for (const auto& c : cases) EXPECT_EQ(combo_in_use(keys, c.combo, c.edited), c.in_use) << c.combo;
}

TEST(NextKeybindId, TakesTheLowestFreeNumber) {
  EXPECT_EQ(next_keybind_id({}), "kb_1");
  // An id outside the numbered form takes no number, so only kb_1 counts as used here.
  EXPECT_EQ(next_keybind_id({binding("capture-default", "X"), binding("kb_1", "Y")}), "kb_2");
  // Gaps are filled from 1 rather than counting on from the highest id.
  EXPECT_EQ(next_keybind_id({binding("kb_2", "X")}), "kb_1");
}

TEST(Labels, TrimAndCutByCharactersAndRefuseControls) {
  EXPECT_EQ(stored_label("  Alt  "), "Alt");
  EXPECT_EQ(stored_label(std::string(41, 'a')), std::string(40, 'a'));
  std::string wide;
  for (int i = 0; i < 41; ++i) wide += "\xC3\xA9";  // é, two bytes each
  // 41 characters take 82 bytes, and keeping 40 of them leaves 80. A cut at 40 bytes would keep
  // only 20 characters.
  EXPECT_EQ(stored_label(wide), wide.substr(0, 80));
  // The acceptance limit of 1000 is separate from the 40 characters that are stored: a long label
  // is shortened, and only an excessive one is refused.
  EXPECT_TRUE(check_label(std::string(1000, 'a')));
  EXPECT_FALSE(check_label(std::string(1001, 'a')));
  EXPECT_FALSE(check_label("tab\there"));
  EXPECT_FALSE(check_label("c1 \xC2\x85"));  // U+0085
  // The no-break space shares its first byte, C2, with the refused U+0085, so the check has to
  // look at the whole character.
  EXPECT_TRUE(check_label("\xC2\xA0spaced\xC2\xA0"));
}

TEST(SaveCaptureKeybind, AppendsNewBindingsWithFreshIds) {
  Harness h;
  auto reply = save_capture_keybind(h.services(), std::nullopt, "Alt+Q");
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->conflict);
  const auto& added = reply->keybinds.capture.back();
  EXPECT_EQ(added.id, "kb_1");
  EXPECT_FALSE(added.is_primary);
  EXPECT_EQ(added.platform, Platform::Any);
  // An id that matches no binding is treated as a new one and gets a generated id. kb_1 was taken
  // by the first save on this harness, so this one becomes kb_2.
  auto second = save_capture_keybind(h.services(), std::string("nosuch"), "Alt+W");
  EXPECT_EQ(second->keybinds.capture.back().id, "kb_2");

  Harness empty;
  // With no capture bindings left, the first one added has to become primary.
  empty.state.set_keybinds({{}, default_keybinds().global});
  EXPECT_TRUE(save_capture_keybind(empty.services(), std::nullopt, "Alt+Q")->keybinds.capture.front().is_primary);
}

TEST(SaveCaptureKeybind, ConflictsWriteNothing) {
  Harness h;
  auto reply = save_capture_keybind(h.services(), std::string("capture-default"), "commandorcontrol+shift+c");
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->conflict);
  EXPECT_EQ(reply->keybinds, default_keybinds());
  // The clash is found before any callback runs, so there is nothing to roll back.
  EXPECT_TRUE(h.saves.empty());
  EXPECT_EQ(h.registrations, 0);

  auto same = save_capture_keybind(h.services(), std::string("capture-default"), "CommandOrControl+Shift+X");
  EXPECT_FALSE(same->conflict);
}

TEST(SaveCaptureKeybind, ARefusedRegistrationRestoresThePreviousBindings) {
  Harness h;
  h.refused = {"Alt+T"};
  auto reply = save_capture_keybind(h.services(), std::string("capture-default"), "Alt+T");
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->conflict);
  EXPECT_EQ(reply->keybinds, default_keybinds());
  // The first save and registration try Alt+T, which is refused. The second pair writes the old
  // bindings and registers them again, so both counts are two.
  ASSERT_EQ(h.saves.size(), 2u);
  EXPECT_EQ(h.saves.back(), default_keybinds());
  EXPECT_EQ(h.state.keybinds(), default_keybinds());
  EXPECT_EQ(h.registrations, 2);
}

TEST(SaveCaptureKeybind, BadArgumentsAreRejected) {
  Harness h;
  // Invalid arguments come back as an error, not as a conflict reply, and they are caught before
  // anything is saved.
  EXPECT_EQ(save_capture_keybind(h.services(), std::string("kb 1"), "Alt+Q").error().payload(), "that id is not valid");
  EXPECT_EQ(save_capture_keybind(h.services(), std::nullopt, "Ctrl + X").error().payload(),
            "that shortcut is not valid");
  EXPECT_TRUE(h.saves.empty());
}

TEST(SaveCaptureKeybind, AFailedWriteRejectsWithTheNewBindingsInMemory) {
  Harness h;
  h.save_fails = true;
  EXPECT_FALSE(save_capture_keybind(h.services(), std::nullopt, "Alt+Q"));
  // The default binding plus the new one make two. The error stops the command before
  // registration, and memory is not rolled back as it is after a refused registration.
  EXPECT_EQ(h.state.keybinds().capture.size(), 2u);
  EXPECT_EQ(h.registrations, 0);
}

// Unlike a capture binding being edited, a global action gets no exemption for the combo it
// already holds.
TEST(SaveGlobalKeybind, TheActionsOwnComboConflicts) {
  Harness h;
  EXPECT_TRUE(save_global_keybind(h.services(), GlobalAction::CloseOverlay, "Escape")->conflict);
  auto reply = save_global_keybind(h.services(), GlobalAction::CloseOverlay, "F9");
  EXPECT_FALSE(reply->conflict);
  EXPECT_EQ(reply->keybinds.global.front().combo, "F9");
}

TEST(LabelCaptureKeybind, StoresTheCleanedLabelAndChecksTheNewPlatform) {
  Harness h;
  // Both bindings may hold Alt+1 because one is for macOS and the other for Windows. Moving b to
  // Any makes it overlap a, which is the clash tested below.
  h.state.set_keybinds({{binding("a", "Alt+1", Platform::Macos, true), binding("b", "Alt+1", Platform::Windows)},
                        default_keybinds().global});
  auto renamed = label_capture_keybind(h.services(), "b", "  Main  ", Platform::Windows);
  EXPECT_FALSE(renamed->conflict);
  EXPECT_EQ(renamed->keybinds.capture[1].name, "Main");
  auto clash = label_capture_keybind(h.services(), "b", "x", Platform::Any);
  EXPECT_TRUE(clash->conflict);
  // A conflict discards the whole change, so the label stays "Main" and does not become "x".
  EXPECT_EQ(clash->keybinds.capture[1].name, "Main");
  // Platform::Any would clash here too, yet the result is an error, so the label is checked before
  // the conflict.
  EXPECT_FALSE(label_capture_keybind(h.services(), "b", "tab\t", Platform::Any));
}

TEST(DeleteAndPromote, KeepExactlyOnePrimaryWhileBindingsRemain) {
  Harness h;
  h.state.set_keybinds(
      {{binding("a", "Alt+1", Platform::Any, true), binding("b", "Alt+2")}, default_keybinds().global});
  auto promoted = promote_capture_keybind(h.services(), "b");
  EXPECT_FALSE(promoted->keybinds.capture[0].is_primary);
  EXPECT_TRUE(promoted->keybinds.capture[1].is_primary);
  // b is primary at this point, so deleting it must pass the flag to a. Deleting a afterwards
  // leaves an empty list with no primary.
  auto deleted = delete_capture_keybind(h.services(), "b");
  ASSERT_EQ(deleted->keybinds.capture.size(), 1u);
  EXPECT_TRUE(deleted->keybinds.capture[0].is_primary);
  EXPECT_TRUE(delete_capture_keybind(h.services(), "a")->keybinds.capture.empty());
}

TEST(UpdateSettings, AppliesItsEffectsInOrder) {
  AppState state(default_settings(), default_keybinds());
  std::vector<std::string> effects;
  bool write_fails = false;
  SettingsServices services{state,
                            [](Settings s) {
                              s.behaviour.ding_volume = std::min<std::uint8_t>(s.behaviour.ding_volume, 100);
                              return s;
                            },
                            [&](bool on) { effects.push_back(on ? "debug on" : "debug off"); },
                            [&](const Settings& s) -> Result<void> {
                              // Comparing the state with the value being written reveals whether
                              // memory was replaced before the write.
                              effects.push_back(state.settings() == s ? "write after replace" : "write before replace");
                              if (write_fails) return fail(AppError::runtime("disk full"));
                              return {};
                            },
                            [&] { effects.push_back("register"); },
                            [&] { effects.push_back("hide"); }};

  Settings loud = default_settings();
  loud.behaviour.ding_volume = 250;
  EXPECT_EQ(update_settings(services, loud)->behaviour.ding_volume, 100);
  // Neither capture nor the debug log changed, so the write is the only effect. The volume of 250
  // was clamped to 100 first.
  EXPECT_EQ(effects, (std::vector<std::string>{"write after replace"}));

  effects.clear();
  Settings off = default_settings();
  off.behaviour.capture_enabled = false;
  off.behaviour.debug_log = true;
  EXPECT_TRUE(update_settings(services, off));
  EXPECT_EQ(effects, (std::vector<std::string>{"debug on", "write after replace", "register", "hide"}));

  effects.clear();
  EXPECT_TRUE(update_settings(services, default_settings()));
  // State carries over from the previous call, so this one turns capture back on: shortcuts are
  // registered again, but nothing is hidden.
  EXPECT_EQ(effects, (std::vector<std::string>{"debug off", "write after replace", "register"}));

  effects.clear();
  write_fails = true;
  EXPECT_FALSE(update_settings(services, off));
  // A failed write skips registering and hiding, while the debug switch and the in-memory settings
  // keep their new values.
  EXPECT_EQ(effects, (std::vector<std::string>{"debug on", "write after replace"}));
  EXPECT_FALSE(state.settings().behaviour.capture_enabled);
}

TEST(SelectAlternate, MatchesExactlyAndChecksTheName) {
  AppState state(default_settings(), default_keybinds());
  // The outer Result is dereferenced first. No match is a success holding nullopt, while an
  // invalid name is an error.
  EXPECT_EQ(*select_alternate(state, "KestrelNine"), std::nullopt);
  Candidate lower;
  lower.username = "kestrelnine";
  state.set_candidates({lower});
  EXPECT_EQ(*select_alternate(state, "KestrelNine"), std::nullopt);
  Candidate exact;
  exact.username = "KestrelNine";
  state.set_candidates({lower, exact});
  // The lower-case candidate comes first in the list and must be passed over. A match also becomes
  // the chosen candidate.
  EXPECT_EQ(select_alternate(state, "KestrelNine")->value().username, "KestrelNine");
  EXPECT_EQ(state.chosen_candidate()->username, "KestrelNine");
  EXPECT_EQ(select_alternate(state, "a").error().payload(), "that username is not valid");
}

TEST(Roster, KeepsValidNamesUpToTwoHundred) {
  // Invalid names are dropped, while order and duplicates are kept.
  EXPECT_EQ(roster_from({"ab", "Kestrel_Nine", "x y", "Kestrel_Nine"}),
            (std::vector<std::string>{"Kestrel_Nine", "Kestrel_Nine"}));
  std::vector<std::string> many;
  for (int i = 0; i < 250; ++i) many.push_back("Player" + std::to_string(i));
  auto kept = roster_from(many);
  ASSERT_EQ(kept.size(), 200u);
  // The first 200 of the 250 names are kept, Player0 to Player199.
  EXPECT_EQ(kept.back(), "Player199");
  EXPECT_TRUE(roster_from({}).empty());
}

}  // namespace
}  // namespace tavrin::commands
