#include "ocr/username.h"

#include <gtest/gtest.h>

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

TEST(Username, UnderscoreRepairOfASingleSeparator) {
  struct Case {
    const char* text;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {"John Smith", {"John_Smith", "John Smith"}},
      {"John  Smith", {"John  Smith"}},
      {"Jo-hn", {"Jo_hn", "Jo-hn"}},
      {"a-b-c", {"a-b-c"}},
      {"-abc", {"-abc"}},
      {"ab\xe2\x80\x93"
       "cd",
       {"ab_cd",
        "ab\xe2\x80\x93"
        "cd"}},              // en dash
      {"ab -c", {"ab -c"}},  // two separators
      {"1 2", {"1 2"}},      // repaired '1_2' has no letter
  };
  for (const auto& c : cases) {
    EXPECT_EQ(names_of(name_entries({{c.text, {0, 0, 10, 10}}})), c.entries) << c.text;
  }
  const std::vector<NameEntry> entries = name_entries({{"@John Smith", {1, 2, 3, 4}}});
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], (NameEntry{"John_Smith", "@John Smith", {1, 2, 3, 4}, true}));
  EXPECT_EQ(collect_candidates(name_entries({{"John Smith", {0, 0, 10, 10}}}), 300, 100, {0, 0}).size(), 1u);
}

TEST(Username, JoinsNeighbouringLines) {
  const std::vector<OcrLine> close{{"Cool", {10, 40, 40, 20}}, {"Guy", {55, 40, 30, 20}}};
  const auto entries = name_entries(close);
  EXPECT_EQ(names_of(entries), (std::vector<std::string>{"Cool", "Guy", "Cool_Guy", "CoolGuy"}));
  EXPECT_EQ(entries[2].raw, "Cool Guy");
  EXPECT_EQ(entries[2].bbox, (Rect{10, 40, 75, 20}));

  // A gap of 19 px is more than 0.9 x 20.
  const std::vector<OcrLine> apart{{"Cool", {10, 40, 40, 20}}, {"Guy", {69, 40, 30, 20}}};
  EXPECT_EQ(names_of(name_entries(apart)), (std::vector<std::string>{"Cool", "Guy"}));
  // 18 px is exactly the limit; an overlap of 13 px (0.65 x 20) too.
  EXPECT_EQ(name_entries({{"Cool", {10, 40, 40, 20}}, {"Guy", {68, 40, 30, 20}}}).size(), 4u);
  EXPECT_EQ(name_entries({{"Cool", {10, 40, 40, 20}}, {"Guy", {37, 40, 30, 20}}}).size(), 4u);
  EXPECT_EQ(name_entries({{"Cool", {10, 40, 40, 20}}, {"Guy", {36, 40, 30, 20}}}).size(), 2u);
  // Vertical centres more than half the taller box apart.
  EXPECT_EQ(name_entries({{"Cool", {10, 40, 40, 20}}, {"Guy", {55, 51, 30, 20}}}).size(), 2u);
}

TEST(Username, JoinOrdersByPositionAndTakesTheFirstMention) {
  // Recognition order is right box first; the join is still left + right.
  const std::vector<OcrLine> lines{{"Guy", {55, 40, 30, 20}}, {"@Cool", {10, 40, 40, 20}}};
  const auto entries = name_entries(lines);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[2], (NameEntry{"Cool_Guy", "@Cool Guy", {10, 40, 75, 20}, true, true, {}}));
  EXPECT_EQ(entries[3].username, "CoolGuy");
  // Three in a row: only neighbours are joined, never all three.
  const auto three = name_entries({{"Ab", {0, 0, 20, 20}}, {"Cd", {25, 0, 20, 20}}, {"Ef", {50, 0, 20, 20}}});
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
      collect_candidates(name_entries({{"...", {0, 0, 5, 5}}, {"12345", {9, 9, 5, 5}}}), 300, 100, {0, 0}).empty());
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
  friend void PrintTo(const DistanceCase& c, std::ostream* out) { *out << c.name; }
};

class DistanceToTheBox : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(DistanceToTheBox, IsToItsNearestPointOverTheDiagonal) {
  const Rect box{100, 40, 50, 20};
  const auto candidates = collect_candidates({{"Player1", "Player1", box, false}}, 300, 100, GetParam().cursor);
  ASSERT_EQ(candidates.size(), 1u);
  EXPECT_FLOAT_EQ(candidates[0].centre_distance, GetParam().pixels / std::sqrt(300.0f * 300.0f + 100.0f * 100.0f));
}

INSTANTIATE_TEST_SUITE_P(Table, DistanceToTheBox,
                         ::testing::Values(DistanceCase{"Inside", {104, 45}, 0.0f},
                                           DistanceCase{"OnTheLeftEdge", {100, 50}, 0.0f},
                                           DistanceCase{"OnTheRightEdge", {150, 50}, 0.0f},
                                           DistanceCase{"OnTheBottomRightCorner", {150, 60}, 0.0f},
                                           DistanceCase{"LeftOfIt", {90, 50}, 10.0f},
                                           DistanceCase{"AboveIt", {140, 30}, 10.0f},
                                           DistanceCase{"BelowAndRightOfIt", {160, 75}, std::sqrt(325.0f)}),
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
        ChoiceCase{
            "RankLineCursorOnFirstLetters",
            {{"Tavish_Quorn42", {145, 38, 140, 22}}, {"Sheriff", {150, 62, 50, 16}}, {"Postal214", {215, 62, 65, 16}}},
            {150, 50},
            {"Tavish_Quorn42"}},
        ChoiceCase{
            "RankLineCursorOnLastLetters",
            {{"Tavish_Quorn42", {10, 38, 140, 22}}, {"Sheriff", {20, 62, 50, 16}}, {"Postal214", {85, 62, 60, 16}}},
            {145, 50},
            {"Tavish_Quorn42"}},
        ChoiceCase{"NeighbourAboveCursorOnLastLetters",
                   {{"Maple_Ridge9", {100, 10, 100, 22}}, {"Brisk_Otter7", {20, 40, 120, 22}}},
                   {135, 50},
                   {"Brisk_Otter7"}},
        ChoiceCase{"NeighbourBelowCursorOnFirstLetters",
                   {{"Brisk_Otter7", {150, 30, 120, 22}}, {"Maple_Ridge9", {105, 60, 100, 22}}},
                   {154, 48},
                   {"Brisk_Otter7"}},
        // A short name the cursor rests on, 9 px under a long one: the length term alone
        // would put the long one first.
        ChoiceCase{"ShortNameUnderALongNeighbour",
                   {{"Tavish_Owl27", {60, 19, 130, 17}}, {"Rex5", {122, 45, 49, 17}}},
                   {150, 50},
                   {"Rex5"}},
        ChoiceCase{"ShortNameOverARankLine",
                   {{"Koda", {130, 36, 50, 20}}, {"Trooper", {100, 62, 60, 16}}, {"Lincoln106", {165, 62, 80, 16}}},
                   {150, 54},
                   {"Koda"}},
        // The cursor on no box: the length term still counts, so the long name 5 px away
        // beats the short one 4 px away.
        ChoiceCase{"CursorOnNoBox",
                   {{"Tavish_Owl27", {60, 19, 130, 17}}, {"Rex5", {122, 45, 49, 17}}},
                   {150, 41},
                   {"Tavish_Owl27"}}),
    case_name);

class SplitName : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(SplitName, IsJoinedInsideItsRow) {
  EXPECT_EQ(leading_names(GetParam().lines, GetParam().cursor, GetParam().leading.size()), GetParam().leading);
}

INSTANTIATE_TEST_SUITE_P(Table, SplitName,
                         ::testing::Values(
                             // The part after the underscore starts with a capital: its box is a pixel taller
                             // and a pixel higher.
                             ChoiceCase{"RightPartAPixelTaller",
                                        {{"Tavish", {100, 40, 60, 20}}, {"_Quorn42", {162, 39, 80, 21}}},
                                        {104, 50},
                                        {"Tavish_Quorn42"}},
                             ChoiceCase{"RightPartAPixelTallerAndReadFirst",
                                        {{"_Quorn42", {162, 39, 80, 21}}, {"Tavish", {100, 40, 60, 20}}},
                                        {238, 50},
                                        {"Tavish_Quorn42"}},
                             // The detector grows both boxes towards each other by about a third of
                             // their height: they overlap by nearly half of it.
                             ChoiceCase{"GrownBoxesOverlap",
                                        {{"557", {237, 34, 53, 20}},
                                         {"MothGale", {142, 35, 104, 18}},
                                         {"RangerIBoat60", {151, 58, 130, 20}}},
                                        {240, 50},
                                        {"MothGale_557", "MothGale557"}},
                             ChoiceCase{"GrownBoxesOverlapCursorOnTheFirstPart",
                                        {{"Lotus", {95, 34, 71, 21}}, {"_Prism", {159, 32, 86, 24}}},
                                        {100, 50},
                                        {"Lotus_Prism"}},
                             ChoiceCase{"BetweenANeighbourAndARankLine",
                                        {{"Maple_Ridge9", {110, 10, 110, 20}},
                                         {"_Quorn42", {162, 39, 80, 21}},
                                         {"Tavish", {100, 40, 60, 20}},
                                         {"Sheriff", {120, 64, 50, 16}}},
                                        {104, 50},
                                        {"Tavish_Quorn42"}}),
                         case_name);

TEST(SplitName, OnlyLinesOfOneRowArePaired) {
  const std::vector<OcrLine> lines{{"Maple_Ridge9", {110, 10, 110, 20}},
                                   {"_Quorn42", {162, 39, 80, 21}},
                                   {"Tavish", {100, 40, 60, 20}},
                                   {"Sheriff", {120, 64, 50, 16}},
                                   {"Postal214", {172, 63, 60, 17}}};
  EXPECT_EQ(names_of(join_adjacent_lines(lines)),
            (std::vector<std::string>{"Tavish__Quorn42", "Tavish_Quorn42", "Sheriff_Postal214", "SheriffPostal214"}));
}

class JoinedPair : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(JoinedPair, RanksItsUnderscoreFormFirstAndKeepsTheGluedOne) {
  EXPECT_EQ(leading_names(GetParam().lines, GetParam().cursor, GetParam().leading.size()), GetParam().leading);
}

INSTANTIATE_TEST_SUITE_P(Table, JoinedPair,
                         ::testing::Values(
                             // Longer than 11 characters: the glued form is nearer the ideal length.
                             ChoiceCase{"FifteenCharacters",
                                        {{"Jasper", {60, 40, 60, 20}}, {"Brisk422", {124, 40, 80, 20}}},
                                        {100, 50},
                                        {"Jasper_Brisk422", "JasperBrisk422"}},
                             ChoiceCase{"FourteenCharacters",
                                        {{"Tavish", {100, 40, 60, 20}}, {"Quorn42", {166, 40, 70, 20}}},
                                        {230, 50},
                                        {"Tavish_Quorn42", "TavishQuorn42"}},
                             ChoiceCase{"EightCharacters",
                                        {{"Cool", {10, 40, 40, 20}}, {"Guy", {55, 40, 30, 20}}},
                                        {20, 50},
                                        {"Cool_Guy", "CoolGuy"}},
                             // The right part alone scores as well as the pair (9 and 13 characters lie as far
                             // from 11): the pair, read from more of the text, goes first.
                             ChoiceCase{"PartScoresAsWellAsThePair",
                                        {{"lark", {47, 34, 57, 22}}, {"nimbus774", {106, 34, 144, 22}}},
                                        {150, 50},
                                        {"lark_nimbus774", "larknimbus774", "nimbus774"}},
                             // "Ab_c_Def1" is no name: the glued form stands alone.
                             ChoiceCase{"UnderscoreFormIsNoName",
                                        {{"Ab_c", {60, 40, 40, 20}}, {"Def1", {104, 40, 40, 20}}},
                                        {100, 50},
                                        {"Ab_cDef1"}}),
                         case_name);

TEST(JoinedPair, TheUnderscoreFormTakesThePairsBetterScore) {
  const auto candidates = collect_candidates(
      name_entries({{"Jasper", {60, 40, 60, 20}}, {"Brisk422", {124, 40, 80, 20}}}), 300, 100, {100, 50});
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
