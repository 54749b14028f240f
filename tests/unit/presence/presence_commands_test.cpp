/*
 * Pins down how presence input is read from JSON and then cleaned before it is shown. Reading
 * checks only the shape and the field names, with exact error texts. Cleaning trims and cuts the
 * texts, drops optional fields that break their rule, and turns the whole update into a clear when
 * the details are unusable. Most rules are tables of cases run through one parameterized test
 * each.
 */
#include "presence/presence_commands.h"

#include <gtest/gtest.h>

#include "support/case_text.h"

namespace tavrin::presence {
namespace {

// Its 33 characters are also used to pad addresses to an exact total length.
const std::string cdn = "https://cdn.discordapp.com/icons/";

// Empty for a clear. Tests that dereference the result therefore pass usable details, so that a
// show is certain to come back.
std::optional<PresenceUpdate> shown(const PresenceMessage& message) {
  if (auto* show = std::get_if<ShowPresence>(&message)) return show->update;
  return std::nullopt;
}

struct ClipCase {
  std::string input;
  // Empty when the text is too short to be shown at all.
  std::optional<std::string> expected;

  friend void PrintTo(const ClipCase& c, std::ostream* out) { *out << tavrin::testing::case_text(c.input); }
};

class ClipPresenceText : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipPresenceText, TrimsCutsAndDropsShortTexts) {
  EXPECT_EQ(clip_presence_text(GetParam().input), GetParam().expected);
}

// After trimming, one character is too few and two are enough. "é" is dropped although it takes
// two bytes, so the minimum counts characters as well. Trimming also covers Unicode spaces: the
// no-break space, the ideographic space and the em space all go from around "On".
INSTANTIATE_TEST_SUITE_P(Table, ClipPresenceText,
                         ::testing::Values(ClipCase{"  On Duty  ", "On Duty"}, ClipCase{" x ", std::nullopt},
                                           ClipCase{"", std::nullopt}, ClipCase{"\t\n ab \r", "ab"},
                                           ClipCase{"\u00a0\u3000On\u2003", "On"}, ClipCase{"é", std::nullopt},
                                           ClipCase{"éé", "éé"}, ClipCase{std::string(200, 'n'), std::string(128, 'n')},
                                           // 130 two-byte characters: cut by characters, not bytes.
                                           ClipCase{[] {
                                                      // 130 characters make 260 bytes; the expected result
                                                      // keeps 128 characters, which is 256 bytes. A cut at
                                                      // 128 bytes would leave only 64 of them.
                                                      std::string s;
                                                      for (int i = 0; i < 130; ++i) s += "ß";
                                                      return s;
                                                    }(),
                                                    [] {
                                                      std::string s;
                                                      for (int i = 0; i < 128; ++i) s += "ß";
                                                      return s;
                                                    }()}));

TEST(CleanPresenceUpdate, DetailsTooShortClearsWhateverElseIsThere) {
  // " x " trims to one character and is dropped. Without details there is nothing to show, so a
  // good name and join code do not save the update.
  PresenceMessage message = clean_presence_update({.name = "ER:LC", .details = " x ", .join_code = "abc"});
  EXPECT_TRUE(std::holds_alternative<ClearPresence>(message));
}

TEST(CleanPresenceUpdate, NamesAreClippedOrDropped) {
  EXPECT_EQ(shown(clean_presence_update({.name = std::string(200, 'a'), .details = "On Duty"}))->name,
            std::string(128, 'a'));
  // A name that is too short is dropped alone; the update itself is still shown.
  EXPECT_EQ(shown(clean_presence_update({.name = "a", .details = "On Duty"}))->name, std::nullopt);
  EXPECT_EQ(shown(clean_presence_update({.details = "  On Duty  "}))->details, "On Duty");
}

struct FieldCase {
  std::string value;
  bool kept;

  friend void PrintTo(const FieldCase& c, std::ostream* out) { *out << tavrin::testing::case_text(c.value); }
};

class SmallImageRule : public ::testing::TestWithParam<FieldCase> {};
TEST_P(SmallImageRule, KeepsOnlyDiscordIconAddresses) {
  // The details are valid in each case, so only the image address decides. A refused address
  // removes this one field and not the update.
  auto update = shown(clean_presence_update({.details = "On Duty", .small_image = GetParam().value}));
  EXPECT_EQ(update->small_image.has_value(), GetParam().kept) << GetParam().value;
}
// The prefix must match exactly, including the scheme, lower case and the slash right after the
// host, which is what rules out a longer host name that merely begins the same way. The padded
// cases come to 256 characters, which is kept, and 300, which is not. A character outside ASCII is
// refused too.
INSTANTIATE_TEST_SUITE_P(Table, SmallImageRule,
                         ::testing::Values(FieldCase{cdn + "1/a.png", true},
                                           FieldCase{"http://cdn.discordapp.com/icons/1/a.png", false},
                                           FieldCase{"https://cdn.discordapp.com.evil.test/icons/1/a.png", false},
                                           FieldCase{"https://CDN.discordapp.com/icons/1/a.png", false},
                                           FieldCase{cdn + std::string(256 - cdn.size(), 'a'), true},
                                           FieldCase{cdn + std::string(300 - cdn.size(), 'a'), false},
                                           FieldCase{cdn + "1/\u00e4.png", false}));

class JoinCodeRule : public ::testing::TestWithParam<FieldCase> {};
TEST_P(JoinCodeRule, KeepsOneToThirtyTwoLettersOrDigits) {
  auto update = shown(clean_presence_update({.details = "On Duty", .join_code = GetParam().value}));
  EXPECT_EQ(update->join_code.has_value(), GetParam().kept) << GetParam().value;
}
// A code that breaks the rule is dropped whole, not cut: 32 characters are kept, while 33 leave no
// code.
INSTANTIATE_TEST_SUITE_P(Table, JoinCodeRule,
                         ::testing::Values(FieldCase{"abc123", true}, FieldCase{"abc-123", false}, FieldCase{"", false},
                                           FieldCase{std::string(32, 'Z'), true},
                                           FieldCase{std::string(33, 'Z'), false}, FieldCase{"abc 123", false},
                                           FieldCase{"ab/../c", false}));

struct ReaderCase {
  std::string text;
  std::string error;  // empty: accepted

  friend void PrintTo(const ReaderCase& c, std::ostream* out) { *out << tavrin::testing::case_text(c.text); }
};

class PresenceUpdateReader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(PresenceUpdateReader, AcceptsTheFourFieldsAndNamesWhatIsWrong) {
  auto update = presence_update_from_text(GetParam().text);
  if (GetParam().error.empty()) {
    EXPECT_TRUE(update) << update.error();
  } else {
    // Must stop the test here, since reading the error of a successful result is not allowed.
    ASSERT_FALSE(update);
    EXPECT_EQ(update.error(), GetParam().error);
  }
}

// The messages are compared word for word, so their wording is part of what callers get. A null in
// an optional field counts as absent, while details must be there and be a string. Unknown and
// repeated fields are errors, not ignored.
INSTANTIATE_TEST_SUITE_P(
    Table, PresenceUpdateReader,
    ::testing::Values(ReaderCase{R"({"details":"On Duty"})", ""},
                      ReaderCase{R"({"name":null,"details":"On Duty","smallImage":null,"joinCode":"abc"})", ""},
                      ReaderCase{R"({"details":"On Duty","state":"x"})",
                                 "unknown field `state`, expected one of `name`, `details`, `smallImage`, `joinCode`"},
                      ReaderCase{R"({"details":"a","details":"b"})", "duplicate field `details`"},
                      ReaderCase{R"({"name":"ER:LC"})", "missing field `details`"},
                      ReaderCase{R"("On Duty")", "invalid type: string \"On Duty\", expected struct PresenceUpdate"},
                      ReaderCase{R"([1])", "invalid type: sequence, expected struct PresenceUpdate"},
                      ReaderCase{R"({"details":5})", "invalid type: integer `5`, expected a string"}));

TEST(PresenceUpdateReader, ReadsEveryField) {
  // One-letter values come through unchanged, although cleaning would drop them: the reader
  // applies no length rules.
  auto update = presence_update_from_text(R"({"name":"N","details":"D","smallImage":"S","joinCode":"J"})");
  ASSERT_TRUE(update);
  EXPECT_EQ(*update, (PresenceUpdate{.name = "N", .details = "D", .small_image = "S", .join_code = "J"}));
}

}  // namespace
}  // namespace tavrin::presence
