/*
 * Checks how a scored list of names read from a picture is corrected against a roster of known
 * names. A name is reduced to a skeleton, two names are compared to give a match rank, and a
 * candidate takes the first roster name of its lowest rank. apply_roster then edits the list in
 * place: in these cases one candidate at most takes the roster's spelling and moves to the front,
 * while the rest keep their order. The table further down adds the cursor, whose distance limits
 * which candidates may be corrected.
 */
#include "ocr/roster.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tavrin {
namespace {

// The candidates made here share one box and one distance, so only rank and list position can
// decide between them.
Candidate named(std::string name, float score) {
  return Candidate{std::move(name), "raw", {1, 2, 3, 4}, 0.1f, false, score};
}

std::vector<std::string> names_of(const std::vector<Candidate>& candidates) {
  std::vector<std::string> names;
  for (const auto& c : candidates) names.push_back(c.username);
  return names;
}

TEST(Roster, Skeletons) {
  EXPECT_EQ(name_skeleton("R0b1n"), "robln");
  EXPECT_EQ(name_skeleton("Robin"), "robln");
  EXPECT_EQ(name_skeleton("Gamer_Boy"), "gamerboy");
  EXPECT_EQ(name_skeleton("OLSZGB"), "olszgb");
  EXPECT_EQ(name_skeleton("0125698q|I. -"), "olzsggbgll");
}

TEST(Roster, Ranks) {
  struct Case {
    const char* read;
    const char* listed;
    std::optional<MatchRank> rank;
  };
  // Edits are counted between skeletons: "GamerBoi" gives gamerbol, one substitution from
  // gamerboy, while "GamrBoi" gives gamrbol, two edits away. "Alpho" is also one edit from "Alpha"
  // but gets no rank, because so short a name could too easily be another one.
  const Case cases[] = {
      {"builderman", "Builderman", MatchRank::SameName},
      {"R0b1n", "Robin", MatchRank::SameSkeleton},
      {"GamerBoi", "Gamer_Boy", MatchRank::OneEdit},
      {"GamerBoyy", "Gamer_Boy", MatchRank::OneEdit},
      {"GamerBo", "Gamer_Boy", MatchRank::OneEdit},
      {"GamrBoi", "Gamer_Boy", std::nullopt},
      {"Alpho", "Alpha", std::nullopt},
      {"Alphaa", "Alpha", std::nullopt},
      {"Cool-Guy", "Cool_Guy", MatchRank::SameSkeleton},
      {"CoolGuy", "Cool_Guy", MatchRank::SameSkeleton},
      {"Completely", "Different", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(roster_match_rank(c.read, c.listed), c.rank) << c.read << " / " << c.listed;
}

TEST(Roster, SameNameIsCorrectedToTheRosterSpelling) {
  std::vector<Candidate> candidates{named("builderman", 0.8f), named("Other", 0.5f)};
  apply_roster(candidates, {"Builderman"});
  ASSERT_EQ(names_of(candidates), (std::vector<std::string>{"Builderman", "Other"}));
  // A correction adds 2 to the score: 0.8 becomes 2.8.
  EXPECT_FLOAT_EQ(candidates[0].score, 2.8f);
  EXPECT_EQ(candidates[0].raw, "raw");
  EXPECT_EQ(candidates[0].bbox, (Rect{1, 2, 3, 4}));
}

TEST(Roster, ALowerRankLaterInTheListWins) {
  std::vector<Candidate> candidates{named("GamerBoi", 0.9f), named("GamerBoyy", 0.8f), named("Gamer8oy", 0.4f),
                                    named("Else", 0.3f)};
  // "Gamer8oy" has the roster name's skeleton, so it beats two better-scored names that are one
  // edit away. Those two stay, as they may be other players.
  apply_roster(candidates, {"Gamer_Boy"});
  EXPECT_EQ(names_of(candidates), (std::vector<std::string>{"Gamer_Boy", "GamerBoi", "GamerBoyy", "Else"}));
  EXPECT_FLOAT_EQ(candidates[0].score, 2.4f);
}

TEST(Roster, EqualRanksKeepTheEarlierCandidate) {
  std::vector<Candidate> candidates{named("GamerBoi", 0.9f), named("GamerBoyy", 0.8f)};
  apply_roster(candidates, {"Gamer_Boy"});
  EXPECT_EQ(names_of(candidates), (std::vector<std::string>{"Gamer_Boy", "GamerBoyy"}));
  EXPECT_FLOAT_EQ(candidates[0].score, 2.9f);
}

TEST(Roster, ACandidateTakesTheFirstRosterNameOfItsLowestRank) {
  const Candidate candidate = named("Gamer_Bo", 0.5f);
  auto first = first_roster_match({"Gamer_Boa", "Gamer_Bob", "Zed"}, candidate, 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->roster_name, "Gamer_Boa");
  // The exact match wins although a name one edit away stands before it in the roster.
  auto exact = first_roster_match({"Gamer_Boa", "gamer_bo"}, candidate, 0);
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->roster_name, "gamer_bo");
  EXPECT_EQ(exact->rank, MatchRank::SameName);
}

TEST(Roster, OtherSpellingsOfTheRosterNameAreRemoved) {
  std::vector<Candidate> candidates{named("Zed", 0.9f), named("R0b1n", 0.7f), named("ROBIN", 0.6f),
                                    named("robin", 0.5f)};
  // "robin" is dropped because it differs from the corrected name only in case; "R0b1n" shares
  // just the skeleton and stays.
  apply_roster(candidates, {"Robin"});
  // 'ROBIN' is the first candidate of rank 0 (the best rank), so it is the one corrected.
  EXPECT_EQ(names_of(candidates), (std::vector<std::string>{"Robin", "Zed", "R0b1n"}));
  EXPECT_FLOAT_EQ(candidates[0].score, 2.6f);
}

// A 300 x 100 region, the cursor at (150, 50): the name under it, a neighbour 11 px above
// and a rank line 16 px below, each at its distance over the region's diagonal.
Candidate placed(std::string name, float score, Rect box, float pixels_from_cursor) {
  // The distance is passed in, not worked out from the box; 316.22778 is the diagonal, the root of
  // 300² + 100².
  return Candidate{std::move(name), "raw", box, pixels_from_cursor / 316.22778f, false, score};
}

// Spans columns 92 to 239 and rows 44 to 70, so it holds the cursor.
const Rect name_box{92, 44, 147, 26};
const Rect above_box{127, 14, 86, 19};
const Rect rank_box{130, 66, 69, 17};

struct PointedRosterCase {
  std::string name;
  std::vector<Candidate> candidates;
  std::vector<std::string> roster;
  std::vector<std::string> names;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
  // raw bytes.
  friend void PrintTo(const PointedRosterCase& c, std::ostream* out) { *out << c.name; }
};

class RosterAndTheNameUnderTheCursor : public ::testing::TestWithParam<PointedRosterCase> {};

TEST_P(RosterAndTheNameUnderTheCursor, OnlyItsReadingsAreCorrected) {
  // A copy, since apply_roster changes its argument and the parameter is const.
  std::vector<Candidate> candidates = GetParam().candidates;
  apply_roster(candidates, GetParam().roster);
  EXPECT_EQ(names_of(candidates), GetParam().names);
}

// In the first case the skeletons owljunlgcrb and owljunlperb differ in two places, so no rank is
// given and the list stays as it was. In the glued case both forms share a skeleton, but only
// "TavishQuorn42" equals the roster name, so it moves ahead of the underscore form.
INSTANTIATE_TEST_SUITE_P(
    Table, RosterAndTheNameUnderTheCursor,
    ::testing::Values(
        // Everyone on the screen is in the server. The name pointed at is misread past the
        // roster's reach: the neighbour must not take its place.
        PointedRosterCase{"NeighbourInTheRosterPointedNameNot",
                          {placed("OwlJunlqcr8", 0.8f, name_box, 0), placed("Harbor7", 0.7f, above_box, 11)},
                          {"Owl_Juniper8", "Harbor7"},
                          {"OwlJunlqcr8", "Harbor7"}},
        // The neighbour is read exactly (rank 0), the name pointed at by its skeleton
        // (rank 1): the name pointed at is corrected.
        PointedRosterCase{"NeighbourReadMoreExactly",
                          {placed("R0bin_0wl", 0.8f, name_box, 0), placed("Harbor7", 0.7f, above_box, 11)},
                          {"Harbor7", "Robin_Owl"},
                          {"Robin_Owl", "Harbor7"}},
        PointedRosterCase{"RankLineWordInTheRoster",
                          {placed("hollow_willow89", 0.8f, name_box, 0), placed("Civilian", 0.6f, rank_box, 16)},
                          {"Civilian"},
                          {"hollow_willow89", "Civilian"}},
        // The glued form of the pair under the cursor is a reading of the same text.
        PointedRosterCase{"GluedFormOfThePairUnderTheCursor",
                          {placed("Tavish_Quorn42", 0.82f, name_box, 0), placed("TavishQuorn42", 0.82f, name_box, 0),
                           placed("Harbor7", 0.7f, above_box, 11)},
                          {"Harbor7", "TavishQuorn42"},
                          {"TavishQuorn42", "Tavish_Quorn42", "Harbor7"}},
        // The cursor on no box: a name nearer it than the first may stand in.
        PointedRosterCase{"NearerTheCursorThanTheFirst",
                          {placed("Tavish_Owl27", 0.78f, above_box, 14), placed("Rex5", 0.7f, rank_box, 6)},
                          {"Rex5"},
                          {"Rex5", "Tavish_Owl27"}}),
    [](const auto& info) { return info.param.name; });

TEST(Roster, NothingChangesWithoutAMatch) {
  const std::vector<Candidate> original{named("Alpho", 0.9f), named("Beta", 0.5f)};
  for (const auto& roster : {std::vector<std::string>{}, std::vector<std::string>{"Alpha", "Gamma"}}) {
    std::vector<Candidate> candidates = original;
    apply_roster(candidates, roster);
    // Compares whole candidates, so a changed score would fail here even with the names intact.
    EXPECT_EQ(candidates, original);
  }
  std::vector<Candidate> none;
  apply_roster(none, {"Alpha"});
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace tavrin
