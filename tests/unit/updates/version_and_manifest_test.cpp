/*
 * Checks the version rules and manifest parsing that decide whether an update is offered. Version
 * texts are parsed, compared for precedence and written back, first against a fixed running
 * version and then against each other. The manifest tests read one platform's entry, or expect an
 * exact error text for each kind of broken body.
 */
#include <gtest/gtest.h>

#include "support/case_text.h"
#include "updates/semantic_version.h"
#include "updates/update_manifest.h"

namespace tavrin::updates {
namespace {

struct RuleCase {
  std::string published;
  bool offered;

  friend void PrintTo(const RuleCase& c, std::ostream* out) { *out << tavrin::testing::case_text(c.published); }
};

class VersionRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(VersionRule, OnlyANewerReleaseIsOffered) {
  // Every case is compared with this version, so the expected values in the table hold only for
  // 1.0.2.
  auto running = parse_semantic_version("1.0.2");
  auto published = parse_semantic_version(GetParam().published);
  ASSERT_TRUE(published) << published.error();
  EXPECT_EQ(is_newer_release(*running, *published), GetParam().offered);
}

// Numbers compare by value and from the left: 1.0.10 is newer than 1.0.2 because 10 > 2, while
// 0.10.0 is older because its major number is smaller. 1.0.3-rc.1 is offered, since a pre-release
// of a later version still ranks above 1.0.2. The last case uses the largest unsigned 64-bit
// number.
INSTANTIATE_TEST_SUITE_P(Table, VersionRule,
                         ::testing::Values(RuleCase{"1.0.2", false}, RuleCase{"1.0.3", true}, RuleCase{"1.0.1", false},
                                           RuleCase{"0.9.9", false}, RuleCase{"2.0.0", true},
                                           RuleCase{"1.0.2-beta.1", false}, RuleCase{"1.0.2+build.7", false},
                                           RuleCase{"1.0.2-rc.1+x", false}, RuleCase{"1.1.2", true},
                                           RuleCase{"1.0.3-rc.1", true}, RuleCase{"1.0.10", true},
                                           RuleCase{"0.10.0", false}, RuleCase{"18446744073709551615.0.0", true}));

// SemVer 2.0.0's own example, in ascending order.
TEST(VersionPrecedence, FollowsTheStandardsOrder) {
  // The 1.0.1 entries go beyond the standard's example. Numeric identifiers compare as numbers, so
  // 2 comes before 10, and a longer list wins when all earlier parts are equal, so 10 comes before
  // 10.a. The last one is too large for 64 bits and must still compare by value.
  const char* ascending[] = {"1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                             "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0",
                             "1.0.1-2",      "1.0.1-10",      "1.0.1-10.a",       "1.0.1-99999999999999999999999"};
  // Compares each neighbouring pair in both directions, so a comparison that is right only one way
  // round is caught. The bound i + 1 keeps the higher index inside the array.
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    auto lower = parse_semantic_version(ascending[i]);
    auto higher = parse_semantic_version(ascending[i + 1]);
    ASSERT_TRUE(lower && higher) << ascending[i] << " " << ascending[i + 1];
    EXPECT_TRUE(precedence(*lower, *higher) < 0) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_TRUE(precedence(*higher, *lower) > 0) << ascending[i + 1] << " > " << ascending[i];
  }
  // Build metadata has no part in precedence, so these two are equal although their texts differ.
  EXPECT_TRUE(precedence(*parse_semantic_version("1.0.0+a"), *parse_semantic_version("1.0.0+b")) == 0);
}

struct ParseCase {
  std::string text;
  bool valid;

  friend void PrintTo(const ParseCase& c, std::ostream* out) { *out << tavrin::testing::case_text(c.text); }
};

class VersionParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(VersionParsing, FollowsSemVer) {
  auto parsed = parse_semantic_version(GetParam().text);
  EXPECT_EQ(parsed.has_value(), GetParam().valid) << GetParam().text;
  // An accepted version must come back as the same text, including its pre-release and build
  // parts.
  if (parsed) EXPECT_EQ(to_string(*parsed), GetParam().text);
}

// A leading zero is refused in a number, as in 01.0.2 and 1.0.2-01, but allowed in 0A because that
// identifier is not numeric. The 20 nines exceed 64 bits, which is an error in major, minor or
// patch, unlike in a pre-release identifier.
INSTANTIATE_TEST_SUITE_P(Table, VersionParsing,
                         ::testing::Values(ParseCase{"1.0.2", true}, ParseCase{"10.20.30-alpha.1+sha.5114f85", true},
                                           ParseCase{"1.0.0-0A.is.legal", true}, ParseCase{"1.0", false},
                                           ParseCase{"1.0.2.3", false}, ParseCase{"01.0.2", false},
                                           ParseCase{"1.0.2-", false}, ParseCase{"1.0.2-01", false},
                                           ParseCase{"1.0.2+", false}, ParseCase{"1.0.2-a..b", false},
                                           ParseCase{"v1.0.2", false}, ParseCase{"1.0.x", false},
                                           ParseCase{"1.0.2-al pha", false}, ParseCase{"", false},
                                           ParseCase{"99999999999999999999.0.0", false}));

TEST(UpdateManifest, ReadsThisPlatformsEntry) {
  // The Windows entry comes first and has other values, so taking the wrong platform's entry would
  // show in the url and signature.
  auto release = parse_update_manifest(R"({"version":"1.0.3","notes":"Fixes","pub_date":"2026-01-01T00:00:00Z",
      "platforms":{"windows-x86_64":{"url":"https://u.test/w.msi","signature":"W"},
                   "linux-x86_64":{"url":"https://u.test/tavrin","signature":"L"}}})",
                                       "linux-x86_64");
  ASSERT_TRUE(release) << release.error();
  EXPECT_EQ(release->version_text, "1.0.3");
  EXPECT_EQ(release->url, "https://u.test/tavrin");
  EXPECT_EQ(release->signature, "L");
}

struct ManifestCase {
  std::string body;
  std::string error;

  friend void PrintTo(const ManifestCase& c, std::ostream* out) { *out << tavrin::testing::case_text(c.body); }
};

class BadManifests : public ::testing::TestWithParam<ManifestCase> {};

TEST_P(BadManifests, SayWhatIsWrong) {
  auto release = parse_update_manifest(GetParam().body, "linux-x86_64");
  ASSERT_FALSE(release);
  // The whole message is compared, so rewording an error in the parser means changing the table
  // below.
  EXPECT_EQ(release.error(), GetParam().error);
}

// The cases also fix which fault is reported first. The bodies with an empty platforms object
// complain about the version, not the missing entry, so the version is checked earlier. "[]" is
// valid JSON but not an object, and the last body is complete apart from its http address.
INSTANTIATE_TEST_SUITE_P(
    Table, BadManifests,
    ::testing::Values(ManifestCase{"<html>", "the update manifest is not a JSON object"},
                      ManifestCase{"[]", "the update manifest is not a JSON object"},
                      ManifestCase{R"({"platforms":{}})", "the update manifest has no version"},
                      ManifestCase{R"({"version":"1.0","platforms":{}})",
                                   "the update manifest has an invalid version: \"1.0\" is not major.minor.patch"},
                      ManifestCase{R"({"version":"1.0.3"})", "the update manifest has no platforms"},
                      ManifestCase{R"({"version":"1.0.3","platforms":{"windows-x86_64":{}}})",
                                   "the update manifest has no entry for linux-x86_64"},
                      ManifestCase{R"({"version":"1.0.3","platforms":{"linux-x86_64":{"signature":"s"}}})",
                                   "the update manifest entry for linux-x86_64 has no url"},
                      ManifestCase{R"({"version":"1.0.3","platforms":{"linux-x86_64":{"url":"https://x/y"}}})",
                                   "the update manifest entry for linux-x86_64 has no signature"},
                      ManifestCase{
                          R"({"version":"1.0.3","platforms":{"linux-x86_64":{"url":"http://x/y","signature":"s"}}})",
                          "the update manifest offers a download that is not https"}));

}  // namespace
}  // namespace tavrin::updates
