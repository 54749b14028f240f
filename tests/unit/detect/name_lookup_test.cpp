#include "detect/name_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <ostream>

#include "detect/player_choice.h"
#include "detect/reported_candidate.h"
#include "support/manual_clock.h"
#include "support/painted_image.h"
#include "support/scripted_https_client.h"
#include "text/ascii_case.h"

namespace tavrin::detect {
namespace {

using namespace std::chrono_literals;
using testing::ok;
using testing::status;
using testing::transport_failure;

constexpr const char* mirror = "https://mirror.test/v1/usernames/users";
constexpr const char* platform = "https://platform.test/v1/usernames/users";

LookupHosts test_hosts() {
  LookupHosts hosts;
  hosts.mirror_users = "https://mirror.test";
  hosts.platform_users = "https://platform.test";
  hosts.mirror_thumbnails = "https://mirror-thumbs.test";
  hosts.platform_thumbnails = "https://platform-thumbs.test";
  return hosts;
}

// The candidates' capture region: 300 x 100, as by default, with nothing against its sides.
const RgbImage plain_region = RgbImage::black(300, 100);

Candidate candidate(std::string name, float score = 0.5f, Rect box = {100, 40, 100, 20}) {
  Candidate c;
  c.username = name;
  c.raw = std::move(name);
  c.bbox = box;
  c.score = score;
  return c;
}

struct LookupFixture : ::testing::Test {
  testing::ManualClock clock;
  std::shared_ptr<testing::ScriptedHttpsClient> http = std::make_shared<testing::ScriptedHttpsClient>();
  LookupClient client{http, test_hosts(), clock.as_clock()};

  std::vector<std::string> usernames_sent(std::size_t request) {
    auto body = nlohmann::json::parse(http->sent().at(request).json_body);
    return body.at("usernames").get<std::vector<std::string>>();
  }
};

TEST_F(LookupFixture, BatchBodyKeysInOrderAndMirrorFirst) {
  http->script(mirror, {ok(R"({"data":[]})")});
  resolve_names(client, lookup_names({candidate("abc"), candidate("def")}));
  const auto sent = http->sent();
  ASSERT_EQ(sent.size(), 1u);
  const auto& request = sent[0];
  EXPECT_EQ(request.method, platform::HttpMethod::Post);
  EXPECT_EQ(request.url, mirror);
  EXPECT_TRUE(request.query.empty());
  EXPECT_EQ(request.json_body, R"({"usernames":["abc","def"],"excludeBannedUsers":false})");
}

TEST_F(LookupFixture, FailedMirrorFallsBackToPlatformAndBothFailingCachesNothing) {
  struct Case {
    const char* why;
    platform::HttpResult mirror_reply;
  };
  for (const auto& [why, mirror_reply] :
       {Case{"503", status(503)}, Case{"429", status(429)}, Case{"404", status(404, "{}")},
        Case{"timeout", transport_failure()}, Case{"html", ok("<html>oops</html>")},
        Case{"duplicate key", ok(R"({"data":[{"id":1,"id":1,"name":"abc"}]})")},
        Case{"empty name", ok(R"({"data":[{"requestedUsername":"abc","id":1,"name":""}]})")},
        Case{"other name", ok(R"({"data":[{"requestedUsername":"abc","id":1,"name":"Totally Other Guy"}]})")},
        Case{"id 0", ok(R"({"data":[{"requestedUsername":"abc","id":0,"name":"abc"}]})")}}) {
    SCOPED_TRACE(why);
    http->forget_sent();
    http->script(mirror, {mirror_reply});
    http->script(platform, {status(503)});
    EXPECT_TRUE(resolve_names(client, lookup_names({candidate("abc")})).empty());
    auto sent = http->sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].url, mirror);
    EXPECT_EQ(sent[1].url, platform);
    // Nothing was cached: the same capture asks again.
    resolve_names(client, lookup_names({candidate("abc")}));
    EXPECT_EQ(http->sent_count(), 4u);
  }
}

TEST_F(LookupFixture, PlatformAnswersAfterMirrorFails) {
  http->script(mirror, {status(503)});
  http->script(platform, {ok(R"({"data":[{"requestedUsername":"abc","id":7,"name":"Abc"}]})")});
  auto resolved = resolve_names(client, lookup_names({candidate("abc")}));
  ASSERT_EQ(resolved.count("abc"), 1u);
  EXPECT_EQ(resolved.at("abc").id, 7u);
}

TEST_F(LookupFixture, AMirrorAnsweringWithAnotherNameIsPassedOverForThePlatform) {
  http->script(mirror, {ok(R"({"data":[{"requestedUsername":"Builderman42","id":9,"name":"Totally Other Guy"}]})")});
  http->script(platform, {ok(R"({"data":[{"requestedUsername":"Builderman42","id":42,"name":"builderMan42"}]})")});
  PlayerChoice choice = look_up_player(client, {candidate("Builderman42")}, plain_region);
  EXPECT_EQ(choice.chosen.username, "builderMan42");
  ASSERT_TRUE(choice.user);
  EXPECT_EQ(choice.user->id, 42u);
  EXPECT_EQ(choice.user->name, "builderMan42");
  const auto sent = http->sent();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0].url, mirror);
  EXPECT_EQ(sent[1].url, platform);
}

TEST_F(LookupFixture, TheChoiceTellsAFoundNameFromNoAccountAndFromNoAnswer) {
  struct Case {
    const char* why;
    std::vector<platform::HttpResult> mirror_replies;
    std::vector<platform::HttpResult> platform_replies;
    LookupOutcome lookup;
  };
  const Case cases[] = {
      {"found",
       {ok(R"({"data":[{"requestedUsername":"GhostRider404","id":3,"name":"GhostRider404"}]})")},
       {},
       LookupOutcome::Found},
      {"no such account", {ok(R"({"data":[]})")}, {}, LookupOutcome::NoAccount},
      {"no answer", {transport_failure()}, {status(503)}, LookupOutcome::Unreachable},
      // The earlier "no account" answer is still cached: an answer all the same.
      {"no account, cached", {transport_failure()}, {status(503)}, LookupOutcome::NoAccount},
  };
  LookupClient fresh{http, test_hosts(), clock.as_clock()};
  for (const auto& [why, mirror_replies, platform_replies, lookup] : cases) {
    SCOPED_TRACE(why);
    http->script(mirror, mirror_replies);
    http->script(platform, platform_replies);
    const std::string name = std::string(why) == "found" ? "GhostRider404" : "GhostRider405";
    LookupClient& used = std::string(why) == "no answer" ? fresh : client;
    PlayerChoice choice = look_up_player(used, {candidate(name)}, plain_region);
    EXPECT_EQ(choice.lookup, lookup);
    EXPECT_EQ(choice.user.has_value(), lookup == LookupOutcome::Found);
    EXPECT_EQ(choice.chosen.username, name);
  }
}

TEST_F(LookupFixture, FoundNamesCachedFor900sMissingFor300s) {
  http->script(mirror, {ok(R"({"data":[{"requestedUsername":"abc","id":1,"name":"Abc"}]})"), ok(R"({"data":[]})")});
  const auto entries = lookup_names({candidate("abc"), candidate("def")});
  resolve_names(client, entries);
  ASSERT_EQ(http->sent_count(), 1u);

  clock.advance(299s);
  EXPECT_EQ(resolve_names(client, entries).count("abc"), 1u);
  EXPECT_EQ(http->sent_count(), 1u);

  clock.advance(1s);  // 300 s: the missing mark has expired, the found name has not
  resolve_names(client, entries);
  ASSERT_EQ(http->sent_count(), 2u);
  EXPECT_EQ(usernames_sent(1), (std::vector<std::string>{"def"}));

  clock.advance(600s);  // 900 s after the first answer
  resolve_names(client, entries);
  ASSERT_EQ(http->sent_count(), 3u);
  EXPECT_EQ(usernames_sent(2), (std::vector<std::string>{"abc", "def"}));
}

TEST_F(LookupFixture, AnswersIndexedByRequestedNameOrOwnNameIgnoringCase) {
  http->script(mirror, {ok(R"({"data":[{"requestedUsername":"ROBIN","id":1,"name":"Robin"},{"id":2,"name":"Xyz"}]})")});
  auto resolved = resolve_names(client, lookup_names({candidate("R0bin"), candidate("xyz")}));
  EXPECT_EQ(resolved.at("robin").id, 1u);
  EXPECT_EQ(resolved.at("xyz").id, 2u);
}

TEST(FirstResolved, CandidateOrderThenBaseBeforeVariants) {
  std::vector<LookupEntry> entries{{"R0bin", 0, true}, {"Robin", 0, false}, {"Other", 1, true}};
  ResolvedNames resolved{{"robin", ResolvedUser{1, "Robin"}}, {"other", ResolvedUser{2, "Other"}}};
  // A variant of the first candidate beats a later candidate's own name.
  EXPECT_EQ(first_resolved(entries, resolved), (FirstResolved{0, ResolvedUser{1, "Robin"}}));
  resolved.emplace("r0bin", ResolvedUser{3, "R0bin"});
  EXPECT_EQ(first_resolved(entries, resolved)->user.id, 3u);
  // Entries out of candidate order are sorted first; variants keep their order.
  std::vector<LookupEntry> shuffled{{"Other", 1, true}, {"Robin", 0, false}, {"R0bin", 0, true}};
  EXPECT_EQ(first_resolved(shuffled, resolved)->user.id, 3u);
  EXPECT_EQ(first_resolved(entries, {}), std::nullopt);
}

TEST(ReportedCandidate, BonusCappedAtOneAndAlternatesSkipTheChosenNameIgnoringCase) {
  Candidate read = candidate("R0bin", 0.8f, Rect{1, 2, 3, 4});
  Candidate chosen = respelled_candidate(read, ResolvedUser{1, "Robin"});
  EXPECT_EQ(chosen.username, "Robin");
  EXPECT_FLOAT_EQ(chosen.score, 1.0f);
  EXPECT_EQ(chosen.raw, "R0bin");
  EXPECT_EQ(chosen.bbox, (Rect{1, 2, 3, 4}));
  EXPECT_FLOAT_EQ(respelled_candidate(candidate("a", 0.5f), ResolvedUser{1, "A"}).score, 0.85f);
  EXPECT_FLOAT_EQ(respelled_candidate(candidate("a", 2.4f), ResolvedUser{1, "A"}).score, 1.0f);

  std::vector<Candidate> list{candidate("R0bin"), candidate("ROBIN"), candidate("b1"), candidate("b2"),
                              candidate("b3"),    candidate("b4"),    candidate("b5")};
  auto alternates = pick_alternates(list, "robin");
  ASSERT_EQ(alternates.size(), 4u);
  EXPECT_EQ(alternates[0].username, "R0bin");
  EXPECT_EQ(alternates[1].username, "b1");
  EXPECT_EQ(alternates[3].username, "b3");
}

TEST_F(LookupFixture, VariantMatchReportsThePlatformNameWithTheReadTextAmongAlternates) {
  http->script(mirror, {ok(R"({"data":[{"requestedUsername":"Robin","id":5,"name":"Robin"}]})")});
  std::vector<Candidate> list{candidate("R0bin", 0.7f, Rect{10, 20, 30, 40}), candidate("Robin", 0.6f)};
  PlayerChoice choice = look_up_player(client, list, plain_region);
  EXPECT_EQ(choice.chosen.username, "Robin");
  EXPECT_EQ(choice.chosen.raw, "R0bin");
  EXPECT_EQ(choice.chosen.bbox, (Rect{10, 20, 30, 40}));
  EXPECT_FLOAT_EQ(choice.chosen.score, 1.0f);
  ASSERT_TRUE(choice.user);
  EXPECT_EQ(choice.user->id, 5u);
  EXPECT_EQ(choice.user->display_name, "Robin");
  EXPECT_EQ(pick_alternates(list, choice.chosen.username)[0].username, "R0bin");
}

// The platform as a list of existing accounts: each asked-for name that is in `accounts`
// (ignoring case) is answered with the account's spelling and its position as the id.
testing::ScriptedHttpsClient::Responder platform_with(std::vector<std::string> accounts) {
  return [accounts = std::move(accounts)](const platform::HttpRequest& request) -> platform::HttpResult {
    const nlohmann::json body = nlohmann::json::parse(request.json_body);
    nlohmann::json data = nlohmann::json::array();
    for (const auto& asked : body.at("usernames")) {
      const auto found = std::find_if(accounts.begin(), accounts.end(), [&](const std::string& account) {
        return text::equal_ignoring_ascii_case(account, asked.get<std::string>());
      });
      if (found != accounts.end())
        data.push_back({{"requestedUsername", asked}, {"id", found - accounts.begin() + 1}, {"name", *found}});
    }
    return ok(nlohmann::json{{"data", data}}.dump());
  };
}

// A 300 x 100 region with the cursor at (150, 50); the distances are to each box's
// nearest point over the region's diagonal.
Candidate placed(std::string name, float score, Rect box, float pixels_from_cursor) {
  Candidate c = candidate(std::move(name), score, box);
  c.centre_distance = pixels_from_cursor / 316.22778f;
  return c;
}

// `pixels_from_cursor` straight above the cursor.
Candidate placed_above(std::string name, float score, Rect box, float pixels_from_cursor) {
  Candidate c = placed(std::move(name), score, box, pixels_from_cursor);
  c.rows_from_cursor = pixels_from_cursor;
  return c;
}

// A run of the word "arrestedLarch38" read in `name_box`.
Candidate run_of(std::string name, Rect box, float pixels_from_cursor) {
  Candidate c = placed(std::move(name), 0.75f, box, pixels_from_cursor);
  c.part_of = "arrestedLarch38";
  return c;
}

// A light region whose name, in rows 47 to 58, runs on into the right side.
RgbImage region_with_ink_against_the_right_side() {
  std::vector<testing::Patch> strokes;
  for (std::int32_t x : {160, 200, 280, 298}) strokes.push_back({Rect{x, 47, 2, 11}, {40, 40, 40}});
  return testing::painted(300, 100, {220, 220, 220}, strokes);
}

struct PointedCase {
  std::string name;
  std::vector<Candidate> candidates;
  std::vector<std::string> accounts;
  // The name shown and whether it comes with a player.
  std::string chosen;
  bool player;
  RgbImage region = plain_region;
  friend void PrintTo(const PointedCase& c, std::ostream* out) { *out << c.name; }
};

class PointedName : public ::testing::TestWithParam<PointedCase> {};

TEST_P(PointedName, OnlyAReadingOfTheNameUnderTheCursorIsShownAsAPlayer) {
  testing::ManualClock clock;
  auto http = std::make_shared<testing::ScriptedHttpsClient>();
  http->respond_with(mirror, platform_with(GetParam().accounts));
  LookupClient client{http, test_hosts(), clock.as_clock()};
  const PlayerChoice choice = look_up_player(client, GetParam().candidates, GetParam().region);
  EXPECT_EQ(choice.chosen.username, GetParam().chosen);
  ASSERT_EQ(choice.user.has_value(), GetParam().player);
  if (choice.user) {
    EXPECT_EQ(choice.user->name, GetParam().chosen);
  }
}

const Rect name_box{92, 44, 147, 26};
const Rect above_box{127, 14, 86, 19};
const Rect rank_box{130, 66, 69, 17};

INSTANTIATE_TEST_SUITE_P(
    Table, PointedName,
    ::testing::Values(
        // The name under the cursor was read without its underscore and is nobody's; the
        // neighbour above is an account.
        PointedCase{"NeighbourAboveIsAnAccount",
                    {placed("OwlJuniper8", 0.8f, name_box, 0), placed("Harbor7", 0.7f, above_box, 11)},
                    {"Owl_Juniper8", "Harbor7"},
                    "OwlJuniper8",
                    false},
        // A name cut short is nobody's; a word of the rank line under it is an account.
        PointedCase{"RankLineWordIsAnAccount",
                    {placed("hollow_willow89", 0.8f, name_box, 0), placed("Civilian", 0.6f, rank_box, 16)},
                    {"Civilian", "Postal"},
                    "hollow_willow89",
                    false},
        PointedCase{"NeitherIsAnAccount",
                    {placed("OwlJuniper8", 0.8f, name_box, 0), placed("Harbor7", 0.7f, above_box, 11)},
                    {},
                    "OwlJuniper8",
                    false},
        // The first names both accounts: the one pointed at wins.
        PointedCase{"BothAreAccounts",
                    {placed("OwlJuniper8", 0.8f, name_box, 0), placed("Harbor7", 0.7f, above_box, 11)},
                    {"Harbor7", "OwlJuniper8"},
                    "OwlJuniper8",
                    true},
        // A look-alike spelling of the name under the cursor is still that name.
        PointedCase{"LookAlikeOfTheNameUnderTheCursor",
                    {placed("R0bin_Owl", 0.8f, name_box, 0), placed("Harbor7", 0.7f, above_box, 11)},
                    {"Harbor7", "Robin_Owl"},
                    "Robin_Owl",
                    true},
        // The glued form of a joined pair has the pair's box: the same text, read another way.
        PointedCase{"GluedFormOfTheSamePair",
                    {placed("Tavish_Quorn42", 0.82f, name_box, 0), placed("TavishQuorn42", 0.82f, name_box, 0),
                     placed("Harbor7", 0.7f, above_box, 11)},
                    {"Harbor7", "TavishQuorn42"},
                    "TavishQuorn42",
                    true},
        // A blank read inside one name ("Road Runner88" in an outlined face): the word under
        // the cursor is nobody's, the glued pair holding it is the account.
        PointedCase{"JoinHoldingTheWordUnderTheCursor",
                    {placed("Runner88", 0.8f, Rect{150, 44, 89, 26}, 0),
                     placed("RoadRunner88", 0.75f, Rect{92, 44, 147, 26}, 0)},
                    {"RoadRunner88"},
                    "RoadRunner88",
                    true},
        // A feed's verb run into the name ("arrestedLarch38") where the recogniser nearly read
        // the blank: the run under the cursor is the name pointed at; the verb, beside it,
        // is another word.
        PointedCase{"RunUnderTheCursorOfAWordRunTogether",
                    {placed("arrestedLarch38", 0.8f, name_box, 0), run_of("Larch38", Rect{170, 44, 69, 26}, 0),
                     run_of("arrested", Rect{92, 44, 70, 26}, 8)},
                    {"Larch38", "arrested"},
                    "Larch38",
                    true},
        PointedCase{"OtherRunOfAWordRunTogether",
                    {placed("arrestedLarch38", 0.8f, name_box, 0), run_of("arrested", Rect{92, 44, 70, 26}, 3)},
                    {"arrested"},
                    "arrestedLarch38",
                    false},
        // One part of a split name is not the whole name, even with the cursor on it.
        PointedCase{"PartOfASplitName",
                    {placed("Tavish_Quorn42", 0.82f, name_box, 0), placed("Quorn42", 0.8f, Rect{170, 44, 69, 26}, 0)},
                    {"Quorn42"},
                    "Tavish_Quorn42",
                    false},
        // The only line read is a line height away from the cursor: the one pointed at was
        // not read at all (too faint), and the line read is another player.
        PointedCase{"ALineHeightAwayFromTheCursor",
                    {placed("Badger_87", 0.7f, above_box, 22)},
                    {"Badger_87"},
                    "Badger_87",
                    false},
        PointedCase{"BesideTheCursor", {placed("Badger_87", 0.7f, above_box, 4)}, {"Badger_87"}, "Badger_87", true},
        // As near, but below the line: a cursor on a name is level with its box, and the
        // line pointed at, under that one's box, was not read.
        PointedCase{
            "JustAboveTheCursor", {placed_above("Badger_87", 0.7f, above_box, 4)}, {"Badger_87"}, "Badger_87", false},
        // The detector pads its boxes: 11 px above a 37 px box of the line below, the cursor
        // rests on the middle of a line in between that was not read.
        PointedCase{"OnAnUnreadLineBetween",
                    {placed("Wren_65", 0.8f, Rect{81, 61, 139, 37}, 11)},
                    {"Wren_65"},
                    "Wren_65",
                    false},
        // Nearer the cursor than the first candidate: at least as likely the one pointed at.
        PointedCase{"NearerTheCursorThanTheFirst",
                    {placed("Tavish_Owl27", 0.78f, above_box, 14), placed("Rex5", 0.7f, rank_box, 3)},
                    {"Rex5"},
                    "Rex5",
                    true},
        // "Mango_Thorn37" with its last two characters past the region's right side: what
        // is left is another player's whole name.
        PointedCase{"CutByTheRightSide",
                    {placed("Mango_Thorn", 0.8f, Rect{122, 32, 178, 32}, 0)},
                    {"Mango_Thorn", "Mango_Thorn37"},
                    "Mango_Thorn",
                    false},
        // The detector's map fades at the border: a cut box may stop a pixel short of it.
        PointedCase{"CutAPixelShortOfTheRightSide",
                    {placed("hollow_willow89", 0.8f, Rect{99, 37, 200, 19}, 0)},
                    {"hollow_willow89"},
                    "hollow_willow89",
                    false},
        PointedCase{"CutByTheLeftSide",
                    {placed("ova_Vesper370", 0.8f, Rect{0, 46, 186, 28}, 0)},
                    {"ova_Vesper370"},
                    "ova_Vesper370",
                    false},
        PointedCase{"CutAPixelShortOfTheLeftSide",
                    {placed("NimbusRaven233", 0.8f, Rect{1, 37, 207, 21}, 0)},
                    {"NimbusRaven233"},
                    "NimbusRaven233",
                    false},
        // "OliveAcorn12" cut in its "2": the detector found no text in what is left of the
        // glyph, so the box ends three pixels short of the side with that ink against it.
        PointedCase{"CutInAGlyphTheDetectorLeftOut",
                    {placed("OliveAcorn1", 0.8f, Rect{147, 43, 150, 19}, 0)},
                    {"OliveAcorn1", "OliveAcorn12"},
                    "OliveAcorn1",
                    false,
                    region_with_ink_against_the_right_side()},
        // The side between two glyphs of "NectarZircon_34" leaves three clear pixels
        // beside what is left ("ctarZircon_34", another player's name).
        PointedCase{"CutBetweenTwoGlyphs",
                    {placed("ctarZircon_34", 0.8f, Rect{3, 41, 168, 21}, 0)},
                    {"ctarZircon_34", "NectarZircon_34"},
                    "ctarZircon_34",
                    false},
        // Four pixels from either side: the name is whole.
        PointedCase{"FourPixelsFromTheRightSide",
                    {placed("Mango_Thorn37", 0.8f, Rect{122, 32, 174, 32}, 0)},
                    {"Mango_Thorn37"},
                    "Mango_Thorn37",
                    true},
        PointedCase{"FourPixelsFromTheLeftSide",
                    {placed("Nova_Vesper370", 0.8f, Rect{4, 46, 186, 28}, 0)},
                    {"Nova_Vesper370"},
                    "Nova_Vesper370",
                    true},
        // Cut, and the glued form of the same text is an account too: still nobody.
        PointedCase{"CutWithAGluedForm",
                    {placed("Mango_Thorn", 0.8f, Rect{122, 32, 178, 32}, 0),
                     placed("MangoThorn", 0.8f, Rect{122, 32, 178, 32}, 0)},
                    {"MangoThorn"},
                    "Mango_Thorn",
                    false},
        // The first is cut; a later name clear of the sides, nearer the cursor, stands in.
        PointedCase{"CutFirstAndANearerWholeName",
                    {placed("Mango_Thorn", 0.8f, Rect{122, 32, 178, 32}, 4), placed("Rex5", 0.7f, rank_box, 0)},
                    {"Mango_Thorn", "Rex5"},
                    "Rex5",
                    true}),
    [](const auto& info) { return info.param.name; });

TEST_F(LookupFixture, NothingResolvedGivesTheFirstCandidateUnchanged) {
  http->script(mirror, {transport_failure()});
  http->script(platform, {transport_failure()});
  std::vector<Candidate> list{candidate("first", 0.4f), candidate("second")};
  PlayerChoice choice = look_up_player(client, list, plain_region);
  EXPECT_EQ(choice.chosen, list[0]);
  EXPECT_FALSE(choice.user);
}

}  // namespace
}  // namespace tavrin::detect
