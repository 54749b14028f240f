/*
 * Pins down the limits that sanitize_settings puts on a Settings value, mostly by starting from
 * the defaults, changing one field and comparing the result. Numbers out of range are pulled to
 * the nearest bound, while a broken alert is either repaired or dropped without failing the rest.
 * The alert rules run as a table in which each row holds one alert and what should be left of it.
 * The last test checks the character counting and cutting functions directly, since text limits
 * are in characters and not bytes.
 */
#include "config/sanitize_settings.h"

#include <gtest/gtest.h>

#include "config/unicode_text.h"

namespace tavrin {
namespace {

Settings with_alerts(std::vector<CustomAlert> alerts) {
  Settings settings = default_settings();
  settings.behaviour.alerts = std::move(alerts);
  return settings;
}

// An enabled alert with guild id and server empty, so that a row fails or passes on its id and
// value alone.
CustomAlert join(std::string id, std::string value) {
  return {std::move(id), AlertKind::Join, std::move(value), true, "", ""};
}
CustomAlert punishment(std::string id, std::string value) {
  return {std::move(id), AlertKind::Punishment, std::move(value), true, "", ""};
}

TEST(SanitizeSettings, VolumeIsCappedAt100) {
  // 255 is the largest value the 8-bit field holds, so the cast does not wrap any input, and 101
  // is the first one that must change.
  for (auto [in, out] : {std::pair<int, int>{255, 100}, {101, 100}, {100, 100}, {0, 0}, {42, 42}}) {
    Settings settings = default_settings();
    settings.behaviour.ding_volume = static_cast<std::uint8_t>(in);
    EXPECT_EQ(sanitize_settings(settings).behaviour.ding_volume, out) << in;
  }
}

TEST(SanitizeSettings, DismissDelayIsZeroOrWithinBounds) {
  // Zero is a value of its own and is not raised to the minimum: 0 stays 0, but 1 becomes 1500.
  // The last input is the largest 64-bit value, which must come down to 30000 without overflowing
  // on the way.
  for (auto [in, out] : {std::pair<std::uint64_t, std::uint64_t>{0, 0},
                         {1, 1500},
                         {1500, 1500},
                         {1501, 1501},
                         {30000, 30000},
                         {30001, 30000},
                         {18446744073709551615u, 30000}}) {
    Settings settings = default_settings();
    settings.behaviour.dismiss_after_ms = in;
    EXPECT_EQ(sanitize_settings(settings).behaviour.dismiss_after_ms, out) << in;
  }
}

TEST(SanitizeSettings, CaptureRegionIsAlwaysReset) {
  Settings settings = default_settings();
  // None of the three numbers is out of range for its type; they are replaced all the same, by 300
  // by 100 and no display.
  settings.capture = {1920, 1080, 2};
  EXPECT_EQ(sanitize_settings(settings).capture, (CaptureSettings{300, 100, std::nullopt}));
}

TEST(SanitizeSettings, OtherFieldsPassThrough) {
  Settings settings = default_settings();
  settings.behaviour.overlay_position = OverlayPosition::BottomLeft;
  settings.behaviour.close_to_tray = false;
  settings.behaviour.debug_log = true;
  // Comparing the whole value also shows that the defaults themselves already meet the limits.
  EXPECT_EQ(sanitize_settings(settings), settings);
}

TEST(SanitizeSettings, KeepsTheFirst25ValidAlertsInOrder) {
  std::vector<CustomAlert> alerts;
  // Ids run from a0 to a29 and are all different, so only the limit can remove any: a25 to a29 go.
  for (int i = 0; i < 30; ++i) alerts.push_back(join("a" + std::to_string(i), "Player" + std::to_string(i)));
  const auto kept = sanitize_settings(with_alerts(alerts)).behaviour.alerts;
  ASSERT_EQ(kept.size(), 25u);
  EXPECT_EQ(kept.front().id, "a0");
  EXPECT_EQ(kept.back().id, "a24");
}

TEST(SanitizeSettings, InvalidAlertsDoNotCountTowardsTheLimit) {
  std::vector<CustomAlert> alerts;
  // The dot makes these ids invalid. If the ten were counted before being dropped, only 15 of the
  // valid alerts below would fit. Those share one value but have different ids, so equal values
  // are not treated as duplicates.
  for (int i = 0; i < 10; ++i) alerts.push_back(join("bad.", "Player"));
  for (int i = 0; i < 30; ++i) alerts.push_back(join("a" + std::to_string(i), "Player"));
  EXPECT_EQ(sanitize_settings(with_alerts(alerts)).behaviour.alerts.size(), 25u);
}

TEST(SanitizeSettings, FirstValidAlertOfAnIdWins) {
  auto first = join("same", "FirstOne");
  auto second = join("same", "SecondOne");
  EXPECT_EQ(sanitize_settings(with_alerts({first, second})).behaviour.alerts, std::vector<CustomAlert>{first});

  // An alert dropped for its guild id must not reserve its id, or the valid second one would be
  // lost as a duplicate.
  auto invalid_first = first;
  invalid_first.guild_id = "12a";
  EXPECT_EQ(sanitize_settings(with_alerts({invalid_first, second})).behaviour.alerts, std::vector<CustomAlert>{second});

  // Ids compare byte for byte.
  auto other_case = join("SAME", "Other");
  EXPECT_EQ(sanitize_settings(with_alerts({first, other_case})).behaviour.alerts.size(), 2u);
}

struct AlertCase {
  std::string name;
  CustomAlert in;
  std::optional<CustomAlert> out;  // none: dropped
  friend std::ostream& operator<<(std::ostream& o, const AlertCase& c) { return o << c.name; }
};

class SanitizeAlert : public ::testing::TestWithParam<AlertCase> {};

// Each alert goes through alone, so neither the limit nor a duplicate id can affect the outcome.
// What is kept is sanitized again and must come out the same, which fails if trimming, removing
// controls and cutting are done in an order that leaves something for a later pass.
TEST_P(SanitizeAlert, IsRepairedOrDropped) {
  const auto kept = sanitize_settings(with_alerts({GetParam().in})).behaviour.alerts;
  if (!GetParam().out) {
    EXPECT_TRUE(kept.empty());
    return;
  }
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0], *GetParam().out);
  EXPECT_EQ(sanitize_settings(with_alerts(kept)).behaviour.alerts, kept) << "a second pass changed it";
}

CustomAlert with_server(CustomAlert alert, std::string server) {
  alert.server = std::move(server);
  return alert;
}
CustomAlert with_guild(CustomAlert alert, std::string guild) {
  alert.guild_id = std::move(guild);
  return alert;
}

// 150 characters with the tab, 149 without it. Removing the tab before the cut to 100 leaves 70 s
// and 30 t; cutting first would leave only 29 t.
const std::string long_server = std::string(70, 's') + "\t" + std::string(79, 't');
const std::string hundred_server = std::string(70, 's') + std::string(30, 't');
// 45 two-byte characters: the cut must fall between characters, not bytes.
std::string repeat(const std::string& piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

// Values are trimmed before they are measured or cut: two blanks and 50 k give 40 k, not 38. Cuts
// count characters, so 45 two-byte characters (90 bytes) become 40 (80 bytes). A cut can expose a
// blank, which goes too: 99 s, two blanks and a tail are cut to 100, then trimmed to 99. A control
// drops a punishment value but is merely removed from a server name. Some literals are split
// because a hex escape would otherwise swallow a following letter such as the A of Abc.
INSTANTIATE_TEST_SUITE_P(
    Rules, SanitizeAlert,
    ::testing::Values(AlertCase{"JoinValueIsTrimmed", join("a", "  Ab_9z \n"), join("a", "Ab_9z")},
                      AlertCase{"JoinValueTrimmedOfUnicodeSpace",
                                join("a",
                                     "\xe3\x80\x80"
                                     "Abc\xc2\xa0"),
                                join("a", "Abc")},
                      AlertCase{"JoinValueTooShort", join("a", "ab"), std::nullopt},
                      AlertCase{"JoinValueTooLong", join("a", std::string(21, 'x')), std::nullopt},
                      AlertCase{"JoinValueWithDash", join("a", "ab-cd"), std::nullopt},
                      AlertCase{"JoinValueNonAscii", join("a", "Caf\xc3\xa9"), std::nullopt},
                      AlertCase{"PunishmentCutAt40", punishment("a", "  " + std::string(50, 'k')),
                                punishment("a", std::string(40, 'k'))},
                      AlertCase{"PunishmentCutBetweenCharacters", punishment("a", repeat("\xc3\xa9", 45)),
                                punishment("a", repeat("\xc3\xa9", 40))},
                      AlertCase{"PunishmentOnlyBlanks", punishment("a", " \t\xe2\x80\x83 "), std::nullopt},
                      AlertCase{"PunishmentWithControl",
                                punishment("a",
                                           "Ki\x01"
                                           "ck"),
                                std::nullopt},
                      AlertCase{"PunishmentWithC1Control", punishment("a", "Ki\xc2\x85x"), std::nullopt},
                      AlertCase{"ServerLosesTabAndIsCut", with_server(punishment("a", "Kick"), long_server),
                                with_server(punishment("a", "Kick"), hundred_server)},
                      // Blanks that the removed controls or the cut uncover go too, so a second pass changes nothing.
                      AlertCase{"ServerBlanksUncoveredByControls",
                                with_server(punishment("a", "Kick"), " \x01 Main \x7f"),
                                with_server(punishment("a", "Kick"), "Main")},
                      AlertCase{"ServerCutAtABlank",
                                with_server(punishment("a", "Kick"), std::string(99, 's') + "  tail"),
                                with_server(punishment("a", "Kick"), std::string(99, 's'))},
                      AlertCase{"PunishmentCutAtABlank", punishment("a", std::string(39, 'k') + " ban"),
                                punishment("a", std::string(39, 'k'))},
                      AlertCase{"IdOf41", join(std::string(41, 'i'), "Player"), std::nullopt},
                      AlertCase{"IdOf40", join(std::string(40, 'i'), "Player"), join(std::string(40, 'i'), "Player")},
                      AlertCase{"EmptyId", join("", "Player"), std::nullopt},
                      AlertCase{"IdWithDot", join("a.b", "Player"), std::nullopt},
                      AlertCase{"IdWithDashAndUnderscore", join("A-b_9", "Player"), join("A-b_9", "Player")},
                      AlertCase{"GuildOf21Digits", with_guild(join("a", "Player"), std::string(21, '1')), std::nullopt},
                      AlertCase{"GuildOf20Digits", with_guild(join("a", "Player"), std::string(20, '1')),
                                with_guild(join("a", "Player"), std::string(20, '1'))},
                      AlertCase{"GuildWithLetter", with_guild(join("a", "Player"), "12a"), std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(UnicodeText, MalformedBytesCountAsOneCharacterAndAreNeverSplit) {
  const std::string text = "a\xff\xc3\xa9\xe2\x82";  // a, bad byte, é, truncated sequence (2 bytes)
  // The characters are a, the bad byte, é, and each of the two bytes of the truncated sequence,
  // which makes 1 + 1 + 1 + 2 = 5.
  EXPECT_EQ(unicode::count_chars(text), 5u);
  EXPECT_EQ(unicode::first_chars(text, 3), "a\xff\xc3\xa9");
  // A complete four-byte sequence is one character, so asking for one returns all four bytes and
  // leaves the exclamation mark.
  EXPECT_EQ(unicode::first_chars("\xf0\x9f\x98\x80!", 1), "\xf0\x9f\x98\x80");
  EXPECT_EQ(unicode::count_chars("\xed\xa0\x80"), 3u);  // an encoded surrogate is not a character
}

}  // namespace
}  // namespace tavrin
