#include "detect/name_lookup.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "detect/choose_candidate.h"
#include "detect/player_choice.h"
#include "support/manual_clock.h"
#include "support/scripted_https_client.h"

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

Candidate candidate(std::string name, float score = 0.5f, Rect box = {}) {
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
  EXPECT_EQ(request.method, net::HttpMethod::Post);
  EXPECT_EQ(request.url, mirror);
  EXPECT_TRUE(request.query.empty());
  EXPECT_EQ(request.json_body, R"({"usernames":["abc","def"],"excludeBannedUsers":false})");
}

TEST_F(LookupFixture, FailedMirrorFallsBackToPlatformAndBothFailingCachesNothing) {
  struct Case {
    const char* why;
    net::HttpResult mirror_reply;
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
  PlayerChoice choice = look_up_player(client, {candidate("Builderman42")});
  EXPECT_EQ(choice.chosen.username, "builderMan42");
  ASSERT_TRUE(choice.user);
  EXPECT_EQ(choice.user->id, 42u);
  EXPECT_EQ(choice.user->name, "builderMan42");
  const auto sent = http->sent();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0].url, mirror);
  EXPECT_EQ(sent[1].url, platform);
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

TEST(ChooseCandidate, BonusCappedAtOneAndAlternatesSkipTheChosenNameIgnoringCase) {
  Candidate read = candidate("R0bin", 0.8f, Rect{1, 2, 3, 4});
  Candidate chosen = clone_candidate(read, ResolvedUser{1, "Robin"});
  EXPECT_EQ(chosen.username, "Robin");
  EXPECT_FLOAT_EQ(chosen.score, 1.0f);
  EXPECT_EQ(chosen.raw, "R0bin");
  EXPECT_EQ(chosen.bbox, (Rect{1, 2, 3, 4}));
  EXPECT_FLOAT_EQ(clone_candidate(candidate("a", 0.5f), ResolvedUser{1, "A"}).score, 0.85f);
  EXPECT_FLOAT_EQ(clone_candidate(candidate("a", 2.4f), ResolvedUser{1, "A"}).score, 1.0f);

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
  PlayerChoice choice = look_up_player(client, list);
  EXPECT_EQ(choice.chosen.username, "Robin");
  EXPECT_EQ(choice.chosen.raw, "R0bin");
  EXPECT_EQ(choice.chosen.bbox, (Rect{10, 20, 30, 40}));
  EXPECT_FLOAT_EQ(choice.chosen.score, 1.0f);
  ASSERT_TRUE(choice.user);
  EXPECT_EQ(choice.user->id, 5u);
  EXPECT_EQ(choice.user->display_name, "Robin");
  EXPECT_EQ(pick_alternates(list, choice.chosen.username)[0].username, "R0bin");
}

TEST_F(LookupFixture, NothingResolvedGivesTheFirstCandidateUnchanged) {
  http->script(mirror, {transport_failure()});
  http->script(platform, {transport_failure()});
  std::vector<Candidate> list{candidate("first", 0.4f), candidate("second")};
  PlayerChoice choice = look_up_player(client, list);
  EXPECT_EQ(choice.chosen, list[0]);
  EXPECT_FALSE(choice.user);
}

}  // namespace
}  // namespace tavrin::detect
