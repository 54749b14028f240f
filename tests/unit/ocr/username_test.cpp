#include "ocr/username.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>

namespace tavrin {
namespace {

TEST(Username, ValidityRule) {
  struct Case {
    const char* text;
    bool valid;
    bool looks;
  };
  const Case cases[] = {
      {"ab", false, false},
      {"abc", true, true},
      {"abcdefghijklmnopqrst", true, true},     // 20
      {"abcdefghijklmnopqrstu", false, false},  // 21
      {"_abc", false, false},
      {"abc_", false, false},
      {"a_b_c", false, false},
      {"a_bc", true, true},
      {"123456", true, false},
      {"Player1", true, true},
      {"ab cd", false, false},
      {"ab-cd", false, false},
      {"caf\xc3\xa9", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_valid_username(c.text), c.valid) << c.text;
    EXPECT_EQ(looks_like_username(c.text), c.looks) << c.text;
  }
}

TEST(Username, ParseNameStripsEdgesAndMentions) {
  struct Case {
    const char* line;
    ParsedName parsed;
  };
  const Case cases[] = {
      {"@Player_One,", {"Player_One", true}},
      {"(@@Name)", {"Name", true}},
      {"...", {"", false}},
      {"( name", {" name", false}},
      {"  \t@Bob!?  ", {"Bob", true}},
      {"\xe2\x80\x83Name\xc2\xa0", {"Name", false}},  // em space, no-break space
      {"<|Name|>", {"Name", false}},
      {"Name@", {"Name@", false}},
      {"@", {"", true}},
      {"'\"[{Nick}]\"'", {"Nick", false}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_name(c.line), c.parsed) << c.line;
}

// A line as the recogniser gives it: its words are its runs of name characters, each given
// the line's box (enough for one word a line; tests of word places give the words).
OcrLine line(std::string text, Rect box) {
  OcrLine made{std::move(text), box, {}};
  std::string word;
  const auto close = [&] {
    if (!word.empty()) made.words.push_back({word, box, {}});
    word.clear();
  };
  for (char c : made.text) {
    const bool name_char = std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@';
    if (name_char)
      word += c;
    else
      close();
  }
  close();
  return made;
}

// One line whose words have boxes of their own, as the recogniser's steps place them.
OcrLine line_of_words(std::vector<OcrWord> words, Rect box) {
  OcrLine made{"", box, {}};
  for (const auto& word : words) made.text += (made.text.empty() ? "" : " ") + word.text;
  made.words = std::move(words);
  return made;
}

OcrLine union_line(std::string text, Rect box) {
  OcrLine made = line(std::move(text), box);
  made.spans_two_boxes = true;
  return made;
}

std::vector<std::string> names_of(const std::vector<NameEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.username);
  return names;
}

std::vector<std::string> names_of(const std::vector<Candidate>& candidates) {
  std::vector<std::string> names;
  for (const auto& c : candidates) names.push_back(c.username);
  return names;
}

TEST(Username, LinesGiveTheirWords) {
  const std::vector<NameEntry> entries = name_entries({line("[Mod] rex_yt: admin abuse", {0, 0, 200, 20})});
  EXPECT_EQ(names_of(entries),
            (std::vector<std::string>{"Mod", "rex_yt", "admin", "abuse", "admin_abuse", "adminabuse"}));
  EXPECT_EQ(entries[1].raw, "[Mod] rex_yt: admin abuse");
  EXPECT_EQ(entries[1].kind, EntryKind::Word);
  EXPECT_EQ(names_of(name_entries({line("@Oreo_Fox49:", {0, 0, 10, 10})})), (std::vector<std::string>{"Oreo_Fox49"}));
  EXPECT_TRUE(name_entries({line("@Oreo_Fox49:", {0, 0, 10, 10})})[0].from_mention);
}

// "arrestedLarch38" in a small face: the recogniser read no blank after the verb but nearly
// did, and gave the word's two runs with their own boxes.
OcrLine run_together_line() {
  OcrWord word{"arrestedLarch38", {16, 34, 256, 19}, {}, {}};
  word.parts = {{"arrested", {16, 34, 120, 19}, {}, {}}, {"Larch38", {146, 34, 126, 19}, {}, {}}};
  return line_of_words({word}, {16, 34, 256, 19});
}

TEST(Username, AWordRunTogetherGivesItsRunsAfterIt) {
  const std::vector<NameEntry> entries = name_entries({run_together_line()});
  EXPECT_EQ(names_of(entries), (std::vector<std::string>{"arrestedLarch38", "arrested", "Larch38"}));
  EXPECT_EQ(entries[2].kind, EntryKind::Part);
  EXPECT_EQ(entries[2].part_of, "arrestedLarch38");
  EXPECT_EQ(entries[2].bbox, (Rect{146, 34, 126, 19}));
  // With the cursor on the name: the word as read, then the run under the cursor, then the
  // other run.
  const std::vector<Candidate> sorted = collect_candidates(entries, 300, 100, {196, 42});
  EXPECT_EQ(names_of(sorted), (std::vector<std::string>{"arrestedLarch38", "Larch38", "arrested"}));
  EXPECT_EQ(sorted[1].part_of, "arrestedLarch38");
}

TEST(Username, UnderscoreRepairOfASingleSeparator) {
  struct Case {
    const char* text;
    std::vector<std::string> entries;
    EntryKind repaired_kind;
  };
  const Case cases[] = {
      // A blank between two words: the pair joined, trusted less than either word.
      {"John Smith", {"John", "Smith", "John_Smith", "JohnSmith"}, EntryKind::Join},
      {"John  Smith", {"John", "Smith"}, EntryKind::Join},
      // A mark inside one run of text stands for its underscore.
      {"Jo-hn", {"Jo", "hn", "Jo_hn"}, EntryKind::Word},
      {"a-b-c", {"a", "b", "c"}, EntryKind::Word},
      {"-abc", {"abc"}, EntryKind::Word},
      {"ab\xe2\x80\x93"
       "cd",
       {"ab", "cd", "ab_cd"},
       EntryKind::Word},                        // en dash
      {"ab -c", {"ab", "c"}, EntryKind::Word},  // two separators
      {"1 2", {"1", "2"}, EntryKind::Join},     // repaired '1_2' has no letter
  };
  for (const auto& c : cases) {
    const std::vector<NameEntry> entries = name_entries({line(c.text, {0, 0, 10, 10})});
    EXPECT_EQ(names_of(entries), c.entries) << c.text;
    if (entries.size() >= 3) EXPECT_EQ(entries[2].kind, c.repaired_kind) << c.text;
  }
  const std::vector<NameEntry> entries = name_entries({line("@John Smith", {1, 2, 3, 4})});
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[2], (NameEntry{"John_Smith", "@John Smith", {1, 2, 3, 4}, true, EntryKind::Join, {}, {}}));
  // A blank may also be a wide gap inside one name: the glued form, behind the underscore one.
  EXPECT_EQ(entries[3], (NameEntry{"JohnSmith", "@John Smith", {1, 2, 3, 4}, true, EntryKind::Join, "John_Smith", {}}));
}

TEST(Username, JoinsNeighbouringLines) {
  const std::vector<OcrLine> close{line("Cool", {10, 40, 40, 20}), line("Guy", {55, 40, 30, 20})};
  const auto entries = name_entries(close);
  EXPECT_EQ(names_of(entries), (std::vector<std::string>{"Cool", "Guy", "Cool_Guy", "CoolGuy"}));
  EXPECT_EQ(entries[2].raw, "Cool Guy");
  EXPECT_EQ(entries[2].bbox, (Rect{10, 40, 75, 20}));

  // A gap of 19 px is more than 0.9 x 20.
  const std::vector<OcrLine> apart{line("Cool", {10, 40, 40, 20}), line("Guy", {69, 40, 30, 20})};
  EXPECT_EQ(names_of(name_entries(apart)), (std::vector<std::string>{"Cool", "Guy"}));
  // 18 px is exactly the limit; an overlap of 13 px (0.65 x 20) too.
  EXPECT_EQ(name_entries({line("Cool", {10, 40, 40, 20}), line("Guy", {68, 40, 30, 20})}).size(), 4u);
  EXPECT_EQ(name_entries({line("Cool", {10, 40, 40, 20}), line("Guy", {37, 40, 30, 20})}).size(), 4u);
  EXPECT_EQ(name_entries({line("Cool", {10, 40, 40, 20}), line("Guy", {36, 40, 30, 20})}).size(), 2u);
  // Vertical centres more than half the taller box apart.
  EXPECT_EQ(name_entries({line("Cool", {10, 40, 40, 20}), line("Guy", {55, 51, 30, 20})}).size(), 2u);
}

TEST(Username, JoinOrdersByPositionAndTakesTheFirstMention) {
  // Recognition order is right box first; the join is still left + right.
  const std::vector<OcrLine> lines{line("Guy", {55, 40, 30, 20}), line("@Cool", {10, 40, 40, 20})};
  const auto entries = name_entries(lines);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[2], (NameEntry{"Cool_Guy", "@Cool Guy", {10, 40, 75, 20}, true, EntryKind::Join, {}, {}}));
  EXPECT_EQ(entries[3].username, "CoolGuy");
  // Three in a row: only neighbours are joined, never all three.
  const auto three =
      name_entries({line("Ab", {0, 0, 20, 20}), line("Cd", {25, 0, 20, 20}), line("Ef", {50, 0, 20, 20})});
  EXPECT_EQ(names_of(three), (std::vector<std::string>{"Ab", "Cd", "Ef", "Ab_Cd", "AbCd", "Cd_Ef", "CdEf"}));
}

TEST(Username, Scores) {
  struct Case {
    const char* name;
    float distance;
    bool mention;
    float score;
  };
  const Case cases[] = {
      {"Player12345", 0.0f, false, 0.82f},  {"Player12345", 0.0f, true, 1.0f}, {"abc", 0.0f, false, 0.732f},
      {"abc", 0.25f, false, 0.468f},        {"abc", 0.625f, false, 0.072f},    {"abc", 0.9f, false, 0.072f},
      {"abcdefghijk", 0.0f, false, 0.796f},  // 11 letters, no bonus
  };
  for (const auto& c : cases) EXPECT_NEAR(candidate_score(c.name, c.distance, c.mention), c.score, 1e-6f) << c.name;
}

TEST(Username, CandidatesAreFilteredDeduplicatedAndSorted) {
  // 300 x 100 region, cursor at its centre; the diagonal is sqrt(100000).
  const RegionPoint cursor{150, 50};
  const std::vector<NameEntry> entries{
      {"123456", "123456", {140, 40, 20, 20}, false},
      {"far_name", "@far_name", {0, 0, 20, 20}, true},
      {"FAR_NAME", "FAR_NAME", {140, 40, 20, 20}, false},  // same name nearer, but no mention
      {"Centre1", "Centre1", {140, 40, 20, 20}, false},
      {"centre1", "centre1", {140, 40, 20, 20}, false},  // same distance: the first stays
      {"Nearby", "Nearby", {100, 40, 20, 20}, false},
  };
  const auto candidates = collect_candidates(entries, 300, 100, cursor);
  ASSERT_EQ(names_of(candidates), (std::vector<std::string>{"Centre1", "Nearby", "far_name"}));
  EXPECT_EQ(candidates[0].centre_distance, 0.0f);
  EXPECT_EQ(candidates[2].raw, "@far_name");
  EXPECT_TRUE(candidates[2].from_mention);
  // To the nearest point of each box: Nearby's right edge, far_name's bottom right corner.
  const float diagonal = std::sqrt(300.0f * 300.0f + 100.0f * 100.0f);
  EXPECT_FLOAT_EQ(candidates[1].centre_distance, 30.0f / diagonal);
  EXPECT_FLOAT_EQ(candidates[2].centre_distance, std::sqrt(130.0f * 130.0f + 30.0f * 30.0f) / diagonal);
  EXPECT_FLOAT_EQ(candidates[0].score, candidate_score("Centre1", 0.0f, false));
}

TEST(Username, NothingReadGivesNoCandidates) {
  EXPECT_TRUE(collect_candidates(name_entries({}), 300, 100, {150, 50}).empty());
  EXPECT_TRUE(
      collect_candidates(name_entries({line("...", {0, 0, 5, 5}), line("12345", {9, 9, 5, 5})}), 300, 100, {0, 0})
          .empty());
}

TEST(Username, ATinyRegionUsesADiagonalOfAtLeastOne) {
  const auto candidates = collect_candidates({{"abc", "abc", {0, 0, 0, 0}, false}}, 0, 0, {0, 0});
  ASSERT_EQ(candidates.size(), 1u);
  EXPECT_EQ(candidates[0].centre_distance, 0.0f);
}

// The first names of the list the recogniser's lines make in a 300 x 100 region.
std::vector<std::string> leading_names(const std::vector<OcrLine>& lines, RegionPoint cursor, std::size_t count) {
  auto names = names_of(collect_candidates(name_entries(lines), 300, 100, cursor));
  if (names.size() > count) names.resize(count);
  return names;
}

struct ChoiceCase {
  std::string name;
  std::vector<OcrLine> lines;
  RegionPoint cursor;
  std::vector<std::string> leading;
  friend void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }
};

std::string case_name(const ::testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; }

struct DistanceCase {
  std::string name;
  RegionPoint cursor;
  float pixels;
  // Of `pixels`, how many lie above or below the box.
  float rows;
  friend void PrintTo(const DistanceCase& c, std::ostream* out) { *out << c.name; }
};

class DistanceToTheBox : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(DistanceToTheBox, IsToItsNearestPointOverTheDiagonal) {
  const Rect box{100, 40, 50, 20};
  const auto candidates = collect_candidates({{"Player1", "Player1", box, false}}, 300, 100, GetParam().cursor);
  ASSERT_EQ(candidates.size(), 1u);
  EXPECT_FLOAT_EQ(candidates[0].centre_distance, GetParam().pixels / std::sqrt(300.0f * 300.0f + 100.0f * 100.0f));
  EXPECT_FLOAT_EQ(candidates[0].rows_from_cursor, GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(Table, DistanceToTheBox,
                         ::testing::Values(DistanceCase{"Inside", {104, 45}, 0.0f, 0.0f},
                                           DistanceCase{"OnTheLeftEdge", {100, 50}, 0.0f, 0.0f},
                                           DistanceCase{"OnTheRightEdge", {150, 50}, 0.0f, 0.0f},
                                           DistanceCase{"OnTheBottomRightCorner", {150, 60}, 0.0f, 0.0f},
                                           DistanceCase{"LeftOfIt", {90, 50}, 10.0f, 0.0f},
                                           DistanceCase{"AboveIt", {140, 30}, 10.0f, 10.0f},
                                           DistanceCase{"BelowAndRightOfIt", {160, 75}, std::sqrt(325.0f), 15.0f}),
                         [](const auto& info) { return info.param.name; });

class NameUnderTheCursor : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(NameUnderTheCursor, BeatsNearerCentresOfOtherLines) {
  EXPECT_EQ(leading_names(GetParam().lines, GetParam().cursor, 1), GetParam().leading);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NameUnderTheCursor,
    ::testing::Values(
        // A rank line under a long name: "Sheriff" under the first letters, "Postal214"
        // under the last ones, each with its centre nearer than the name's.
        ChoiceCase{"RankLineCursorOnFirstLetters",
                   {line("Tavish_Quorn42", {145, 38, 140, 22}), line("Sheriff", {150, 62, 50, 16}),
                    line("Postal214", {215, 62, 65, 16})},
                   {150, 50},
                   {"Tavish_Quorn42"}},
        ChoiceCase{"RankLineCursorOnLastLetters",
                   {line("Tavish_Quorn42", {10, 38, 140, 22}), line("Sheriff", {20, 62, 50, 16}),
                    line("Postal214", {85, 62, 60, 16})},
                   {145, 50},
                   {"Tavish_Quorn42"}},
        ChoiceCase{"NeighbourAboveCursorOnLastLetters",
                   {line("Maple_Ridge9", {100, 10, 100, 22}), line("Brisk_Otter7", {20, 40, 120, 22})},
                   {135, 50},
                   {"Brisk_Otter7"}},
        ChoiceCase{"NeighbourBelowCursorOnFirstLetters",
                   {line("Brisk_Otter7", {150, 30, 120, 22}), line("Maple_Ridge9", {105, 60, 100, 22})},
                   {154, 48},
                   {"Brisk_Otter7"}},
        // A short name the cursor rests on, 9 px under a long one: the length term alone
        // would put the long one first.
        ChoiceCase{"ShortNameUnderALongNeighbour",
                   {line("Tavish_Owl27", {60, 19, 130, 17}), line("Rex5", {122, 45, 49, 17})},
                   {150, 50},
                   {"Rex5"}},
        ChoiceCase{"ShortNameOverARankLine",
                   {line("Koda", {130, 36, 50, 20}), line("Trooper", {100, 62, 60, 16}),
                    line("Lincoln106", {165, 62, 80, 16})},
                   {150, 54},
                   {"Koda"}},
        // The name under the cursor read past the name rule (its last glyph lost at the
        // region's side): no line it does not hold stands in for it.
        ChoiceCase{"NameUnderTheCursorIsNoName",
                   {line("JuniperHarbor_", {80, 28, 192, 34}), line("Civilian | Taxi 176", {103, 64, 168, 21})},
                   {150, 50},
                   {}},
        // The cursor on no box: the length term still counts, so the long name 5 px away
        // beats the short one 4 px away.
        ChoiceCase{"CursorOnNoBox",
                   {line("Tavish_Owl27", {60, 19, 130, 17}), line("Rex5", {122, 45, 49, 17})},
                   {150, 41},
                   {"Tavish_Owl27"}}),
    case_name);

class SplitName : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(SplitName, IsReadAcrossItsParts) {
  EXPECT_EQ(leading_names(GetParam().lines, GetParam().cursor, GetParam().leading.size()), GetParam().leading);
}

// A name the detector split: the recogniser reads the union of the two boxes as well, and its
// word leads wherever on the name the cursor rests, even where a part scores better alone.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitName,
    ::testing::Values(ChoiceCase{"CursorOnTheFirstPart",
                                 {union_line("Tavish_Quorn42", {100, 39, 142, 21}), line("Tavish", {100, 40, 60, 20}),
                                  line("n_Quorn42", {150, 39, 92, 21})},
                                 {104, 50},
                                 {"Tavish_Quorn42"}},
                      ChoiceCase{"CursorOnTheSecondPart",
                                 {union_line("Tavish_Quorn42", {100, 39, 142, 21}), line("Tavish", {100, 40, 60, 20}),
                                  line("n_Quorn42", {150, 39, 92, 21})},
                                 {238, 50},
                                 {"Tavish_Quorn42"}},
                      ChoiceCase{"BetweenANeighbourAndARankLine",
                                 {line("Maple_Ridge9", {110, 10, 110, 20}),
                                  union_line("Tavish_Quorn42", {100, 39, 142, 21}), line("_Quorn42", {162, 39, 80, 21}),
                                  line("Tavish", {100, 40, 60, 20}), line("Sheriff", {120, 64, 50, 16})},
                                 {104, 50},
                                 {"Tavish_Quorn42"}}),
    case_name);

// Without a reading across the two boxes, the word under the cursor stays first: a tag or a
// verb beside a name is joined only as a fallback.
class JoinBesideThePointedWord : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(JoinBesideThePointedWord, RanksBehindIt) {
  EXPECT_EQ(leading_names(GetParam().lines, GetParam().cursor, GetParam().leading.size()), GetParam().leading);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JoinBesideThePointedWord,
    ::testing::Values(ChoiceCase{"ThreeLetterNameBesideATag",
                                 {line("SHF", {100, 40, 40, 20}), line("Kai", {146, 40, 36, 20})},
                                 {160, 50},
                                 {"Kai", "SHF_Kai"}},
                      ChoiceCase{"NameBesideAVerb",
                                 {line("Liam", {100, 40, 48, 20}), line("warned", {152, 40, 70, 20})},
                                 {120, 50},
                                 {"Liam", "Liam_warned"}},
                      // The cursor a pixel before the first letter: the word and its join
                      // are as far from it.
                      ChoiceCase{"CursorJustBeforeTheName",
                                 {line_of_words({{"Eli", {147, 41, 25, 22}, {}}, {"tasedbolt", {176, 41, 105, 22}, {}}},
                                                {147, 41, 134, 22})},
                                 {145, 50},
                                 {"Eli", "Eli_tasedbolt"}},
                      // On the name's last glyph, a pixel past where the recogniser's steps
                      // end the word: the join the cursor is in still ranks behind it.
                      ChoiceCase{"CursorOnTheLastGlyph",
                                 {line_of_words({{"Cobalt95", {96, 41, 53, 15}, {}}, {"tased", {156, 41, 34, 15}, {}}},
                                                {93, 41, 185, 15})},
                                 {150, 48},
                                 {"Cobalt95", "Cobalt95_tased"}},
                      // Under the gap between two words, well away from both (an underscore
                      // read as a blank): the join is what the cursor points at.
                      ChoiceCase{
                          "CursorUnderTheGapBetweenTheWords",
                          {line_of_words({{"Cobalt", {75, 28, 69, 19}, {}}, {"Lemon689", {159, 28, 112, 20}, {}}},
                                         {71, 28, 204, 20})},
                          {150, 46},
                          {"Cobalt_Lemon689", "CobaltLemon689"}},
                      // Read as one word across the two boxes too, the pair is no mere join.
                      ChoiceCase{"JoinAlsoReadAsOneWord",
                                 {union_line("apper_Heron", {0, 40, 140, 31}), line("apper", {0, 43, 69, 28}),
                                  line("Heron", {75, 40, 73, 27})},
                                 {150, 50},
                                 {"apper_Heron"}},
                      ChoiceCase{"GrownBoxesOverlap",
                                 {line("557", {237, 34, 53, 20}), line("MothGale", {142, 35, 104, 18}),
                                  line("RangerIBoat60", {151, 58, 130, 20})},
                                 {200, 45},
                                 {"MothGale", "MothGale_557"}}),
    case_name);

// A chat name's last digits that the recogniser set apart with a blank ("WaffleOllie 1:")
// are still that name: no name is one or two characters long.
class NameEndBeforeAColon : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(NameEndBeforeAColon, IsPartOfTheName) {
  EXPECT_EQ(leading_names(GetParam().lines, GetParam().cursor, GetParam().leading.size()), GetParam().leading);
}

OcrLine chat_line(std::string text, std::vector<OcrWord> words) {
  OcrLine made{std::move(text), {20, 40, 260, 20}, std::move(words)};
  return made;
}

INSTANTIATE_TEST_SUITE_P(
    Table, NameEndBeforeAColon,
    ::testing::Values(
        ChoiceCase{"OneDigit",
                   {chat_line("(Helper) WaffleOllie 1: neec", {{"Helper", {24, 40, 50, 20}, {}},
                                                               {"WaffleOllie", {80, 40, 100, 20}, {}},
                                                               {"1", {184, 40, 8, 20}, {}},
                                                               {"neec", {200, 40, 40, 20}, {}}})},
                   {120, 50},
                   {"WaffleOllie1"}},
        ChoiceCase{
            "TwoDigits",
            {chat_line("Vale 13: haha",
                       {{"Vale", {24, 40, 40, 20}, {}}, {"13", {68, 40, 16, 20}, {}}, {"haha", {96, 40, 40, 20}, {}}})},
            {40, 50},
            {"Vale13"}},
        // No colon: a value in a column beside the name.
        ChoiceCase{"ValueBesideAName",
                   {chat_line("Pebble66 12", {{"Pebble66", {24, 40, 80, 20}, {}}, {"12", {108, 40, 16, 20}, {}}})},
                   {60, 50},
                   {"Pebble66"}},
        // After the colon, the message: a short word there is no name's end.
        ChoiceCase{"WordsOfTheMessage",
                   {chat_line("rex_yt: kick 2: now", {{"rex_yt", {24, 40, 60, 20}, {}},
                                                      {"kick", {96, 40, 40, 20}, {}},
                                                      {"2", {140, 40, 8, 20}, {}},
                                                      {"now", {156, 40, 30, 20}, {}}})},
                   {50, 50},
                   {"rex_yt"}}),
    case_name);

// Lines of clearly different heights are different texts; a glyph or two makes a box of its
// own height and is still joined.
TEST(JoinBesideThePointedWord, NotAcrossDifferentHeights) {
  EXPECT_EQ(names_of(join_adjacent_lines({line("Liam", {100, 40, 48, 24}), line("warned", {152, 46, 60, 14})})),
            std::vector<std::string>{});
  EXPECT_EQ(names_of(join_adjacent_lines({line("ViperLemur.", {121, 27, 134, 27}), line("3", {266, 31, 11, 15})})),
            (std::vector<std::string>{"ViperLemur_3", "ViperLemur3"}));
  // A blank or a colon after the word ends it.
  EXPECT_EQ(names_of(join_adjacent_lines({line("Liam:", {100, 40, 48, 20}), line("warned", {152, 40, 60, 20})})),
            std::vector<std::string>{});
}

TEST(SplitName, OnlyLinesOfOneRowArePaired) {
  const std::vector<OcrLine> lines{line("Maple_Ridge9", {110, 10, 110, 20}), line("_Quorn42", {162, 39, 80, 21}),
                                   line("Tavish", {100, 40, 60, 20}), line("Sheriff", {120, 64, 50, 16}),
                                   line("Postal214", {172, 63, 60, 17})};
  EXPECT_EQ(names_of(join_adjacent_lines(lines)),
            (std::vector<std::string>{"Tavish__Quorn42", "Tavish_Quorn42", "Sheriff_Postal214", "SheriffPostal214"}));
}

// The cursor in the gap between the two words: only the joined names hold it.
class JoinedPair : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(JoinedPair, RanksItsUnderscoreFormFirstAndKeepsTheGluedOne) {
  EXPECT_EQ(leading_names(GetParam().lines, GetParam().cursor, GetParam().leading.size()), GetParam().leading);
}

INSTANTIATE_TEST_SUITE_P(Table, JoinedPair,
                         ::testing::Values(
                             // Longer than 11 characters: the glued form is nearer the ideal length.
                             ChoiceCase{"FifteenCharacters",
                                        {line("Jasper", {60, 40, 60, 20}), line("Brisk422", {124, 40, 80, 20})},
                                        {122, 50},
                                        {"Jasper_Brisk422", "JasperBrisk422"}},
                             ChoiceCase{"FourteenCharacters",
                                        {line("Tavish", {100, 40, 60, 20}), line("Quorn42", {166, 40, 70, 20})},
                                        {163, 50},
                                        {"Tavish_Quorn42", "TavishQuorn42"}},
                             ChoiceCase{"EightCharacters",
                                        {line("Cool", {10, 40, 40, 20}), line("Guy", {55, 40, 30, 20})},
                                        {52, 50},
                                        {"Cool_Guy", "CoolGuy"}},
                             // The right part scores as well as the pair (9 and 13 characters lie as far
                             // from 11): the pair, read from more of the text, goes first.
                             ChoiceCase{"PartScoresAsWellAsThePair",
                                        {line("lark", {47, 34, 57, 22}), line("nimbus774", {106, 34, 144, 22})},
                                        {105, 50},
                                        {"lark_nimbus774", "larknimbus774", "nimbus774"}},
                             // "Ab_c_Def1" is no name: the glued form stands alone.
                             ChoiceCase{"UnderscoreFormIsNoName",
                                        {line("Ab_c", {60, 40, 40, 20}), line("Def1", {104, 40, 40, 20})},
                                        {102, 50},
                                        {"Ab_cDef1"}}),
                         case_name);

// Read across the name and the avatar beside it the underscore was lost; read in the name's
// own box, not.
TEST(JoinedPair, AnUnderscoreLostInAnotherReadingOfThePlaceGoesFirst) {
  const std::vector<OcrLine> lines{union_line("Sprocket55", {31, 36, 179, 45}), line("Sprocket_55", {85, 36, 125, 31}),
                                   line("flags 3", {85, 67, 51, 21})};
  EXPECT_EQ(leading_names(lines, {150, 50}, 2), (std::vector<std::string>{"Sprocket_55", "Sprocket55"}));
  // Elsewhere in the region it is another text.
  const std::vector<OcrLine> apart{line("Sprocket55", {31, 36, 100, 20}), line("Sprocket_55", {150, 70, 125, 20})};
  EXPECT_EQ(leading_names(apart, {60, 45}, 1), (std::vector<std::string>{"Sprocket55"}));
  // A box that holds the cursor still ranks ahead of one that does not.
  const std::vector<OcrLine> beside{line("Sprocket55", {31, 36, 120, 20}), line("Sprocket_55", {120, 36, 125, 20})};
  EXPECT_EQ(leading_names(beside, {60, 45}, 1), (std::vector<std::string>{"Sprocket55"}));
}

TEST(JoinedPair, TheUnderscoreFormTakesThePairsBetterScore) {
  const auto candidates = collect_candidates(
      name_entries({line("Jasper", {60, 40, 60, 20}), line("Brisk422", {124, 40, 80, 20})}), 300, 100, {122, 50});
  ASSERT_GE(candidates.size(), 2u);
  const float glued = candidate_score("JasperBrisk422", 0.0f, false);
  ASSERT_GT(glued, candidate_score("Jasper_Brisk422", 0.0f, false));
  EXPECT_EQ(candidates[0].username, "Jasper_Brisk422");
  EXPECT_FLOAT_EQ(candidates[0].score, glued);
  EXPECT_EQ(candidates[1].username, "JasperBrisk422");
  EXPECT_FLOAT_EQ(candidates[1].score, glued);
}

}  // namespace
}  // namespace tavrin
