#include "detect/lookup_entries.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tavrin::detect {

void PrintTo(const LookupEntry& e, std::ostream* out) {
  *out << "{" << e.name << ", " << e.candidate << ", " << (e.is_base ? "base" : "variant") << "}";
}

namespace {

using Names = std::vector<std::string>;

Candidate candidate(std::string name, float score = 0.5f) {
  Candidate c;
  c.username = name;
  c.raw = std::move(name);
  c.score = score;
  return c;
}

struct VariantCase {
  std::string name;
  Names expected;
  friend void PrintTo(const VariantCase& c, std::ostream* out) { *out << c.name; }
};

class CandidateNames : public ::testing::TestWithParam<VariantCase> {};

TEST_P(CandidateNames, OwnNameThenOneCharacterVariantsAtMostSix) {
  EXPECT_EQ(candidate_names(GetParam().name), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, CandidateNames,
                         ::testing::Values(
                             // Full after the replacements: the shortened names are never tried.
                             VariantCase{"R0bin", {"R0bin", "RObin", "Robin", "RDbin", "R0b1n", "R0bln"}},
                             // Nothing replaceable and too short to shorten.
                             VariantCase{"abc", {"abc"}},
                             // Without the recogniser's choices (a name joined from two words) no
                             // edge is dropped: "nwarned" of "n" + "warned" without its "n" is the
                             // verb.
                             VariantCase{"abcd", {"abcd"}}, VariantCase{"nwarned", {"nwarned"}},
                             // A variant that no longer looks like a name ("__x" style or all digits) is skipped:
                             // "l23" -> "123" has no letter.
                             VariantCase{"l23", {"l23", "I23", "lZ3", "lz3"}},
                             // "Bo" + "o" replacements: "B0o" "Bo0", "8oo" is first.
                             VariantCase{"Boo", {"Boo", "8oo", "B0o", "Bo0"}}));

// The recogniser's choices for each character of `name`: the character read, sure of it
// (0.98) unless `unsure` lists another view of that position.
std::vector<CharChoices> choices_for(std::string_view name, std::vector<std::pair<std::size_t, CharChoices>> unsure) {
  std::vector<CharChoices> choices;
  for (char c : name) choices.push_back({ClassChoice{c, 0.98f}});
  for (auto& [position, view] : unsure) choices[position] = std::move(view);
  return choices;
}

struct ProbableCase {
  std::string name;
  std::vector<CharChoices> choices;
  Names expected;
  friend void PrintTo(const ProbableCase& c, std::ostream* out) { *out << c.name; }
};

class CandidateNamesWithChoices : public ::testing::TestWithParam<ProbableCase> {};

TEST_P(CandidateNamesWithChoices, FollowTheRecognisersProbabilities) {
  EXPECT_EQ(candidate_names(GetParam().name, GetParam().choices), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CandidateNamesWithChoices,
    ::testing::Values(
        // "Ice_Pickle" read "lce_Pickle": the table tries "1" before "I", the recogniser
        // found "I" far likelier.
        ProbableCase{"lce_Pickle",
                     choices_for("lce_Pickle", {{0, {{'l', 0.6f}, {'I', 0.38f}, {'1', 0.01f}}}}),
                     {"lce_Pickle", "Ice_Pickle", "1ce_Pickle"}},
        // A look-alike it never considered is not tried; the name's confident edges are not
        // dropped either: each of those is another player.
        ProbableCase{"R0bin", choices_for("R0bin", {}), {"R0bin"}},
        // Past the table's first five: "JollyRo0_11" fills up on its "l"s, the "0" is the
        // recogniser's doubt.
        ProbableCase{"JollyRo0_11",
                     choices_for("JollyRo0_11",
                                 {{2, {{'l', 0.97f}, {'I', 0.02f}}}, {7, {{'0', 0.55f}, {'o', 0.4f}, {'O', 0.04f}}}}),
                     {"JollyRo0_11", "JollyRoo_11", "JollyRoO_11", "JoIlyRo0_11"}},
        // A name tag's "@" read as "g" in a monospaced face: the recogniser saw an
        // "@" there too.
        ProbableCase{"gRook_7",
                     choices_for("gRook_7", {{0, {{'g', 0.67f}, {'d', 0.09f}, {'@', 0.033f}}}}),
                     {"gRook_7", "Rook_7"}},
        // The "@" read as "q" comes before look-alikes the recogniser found less likely,
        // which would fill the list before it.
        ProbableCase{"qbasalt_boomer",
                     choices_for("qbasalt_boomer", {{0, {{'q', 0.68f}, {'@', 0.032f}}},
                                                    {3, {{'s', 0.97f}, {'5', 0.002f}}},
                                                    {5, {{'l', 0.97f}, {'I', 0.002f}, {'1', 0.001f}}},
                                                    {9, {{'o', 0.97f}, {'0', 0.003f}}},
                                                    {10, {{'o', 0.97f}, {'0', 0.003f}}}}),
                     {"qbasalt_boomer", "basalt_boomer", "qbasalt_b0omer", "qbasalt_bo0mer", "qba5alt_boomer",
                      "qbasaIt_boomer"}},
        // A name's own first letter: next to no "@".
        ProbableCase{
            "quarryboomer", choices_for("quarryboomer", {{0, {{'q', 0.99f}, {'@', 0.002f}}}}), {"quarryboomer"}},
        // An edge the recogniser was unsure of may be a stray mark.
        ProbableCase{
            "lRaven7", choices_for("lRaven7", {{0, {{'l', 0.45f}, {'I', 0.3f}}}}), {"lRaven7", "IRaven7", "Raven7"}}));

TEST(PushSpellingVariant, DropsDuplicatesOwnNameAndNonNamesAndStopsWhenFull) {
  Names names{"Robin"};
  EXPECT_EQ(push_spelling_variant(names, "Robin", "Robin"), VariantRoom::Open);
  EXPECT_EQ(push_spelling_variant(names, "Robin", "R_"), VariantRoom::Open);
  EXPECT_EQ(push_spelling_variant(names, "Robin", "R0bin"), VariantRoom::Open);
  EXPECT_EQ(push_spelling_variant(names, "Robin", "R0bin"), VariantRoom::Open);
  EXPECT_EQ(names, (Names{"Robin", "R0bin"}));
  names = {"a1", "a2", "a3", "a4", "a5", "a6"};
  EXPECT_EQ(push_spelling_variant(names, "a1", "abcdef"), VariantRoom::Full);
  EXPECT_EQ(names.size(), 6u);
}

TEST(LookupNames, LaterCandidateLosesANameAlreadyTakenAsVariant) {
  auto entries = lookup_names({candidate("R0bin"), candidate("Robin")});
  // 'Robin' is in the first candidate's list but 'RObin' took its lower-case form; the
  // second candidate's own name is taken too, so it adds only its remaining variants.
  const std::vector<LookupEntry> first{
      {"R0bin", 0, true}, {"RObin", 0, false}, {"RDbin", 0, false}, {"R0b1n", 0, false}, {"R0bln", 0, false}};
  ASSERT_GT(entries.size(), first.size());
  EXPECT_EQ(std::vector<LookupEntry>(entries.begin(), entries.begin() + 5), first);
  for (std::size_t i = 5; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].candidate, 1u);
    EXPECT_FALSE(entries[i].is_base);
  }
  EXPECT_EQ(entries[5].name, "Rob1n");
}

TEST(LookupNames, LowerCaseDuplicatesAreTakenOnce) {
  auto entries = lookup_names({candidate("ace"), candidate("ACE"), candidate("def")});
  EXPECT_EQ(entries, (std::vector<LookupEntry>{{"ace", 0, true}, {"def", 2, true}}));
}

TEST(LookupNames, OnlyTheFirstFourCandidatesContribute) {
  auto five = lookup_names({candidate("aaa"), candidate("bbb"), candidate("ccc"), candidate("ddd"), candidate("eee")});
  EXPECT_EQ(five, (std::vector<LookupEntry>{{"aaa", 0, true}, {"bbb", 1, true}, {"ccc", 2, true}, {"ddd", 3, true}}));
}

}  // namespace
}  // namespace tavrin::detect
