/*
 * Drives the avatar and profile look-ups with a scripted HTTPS client and a clock moved by hand,
 * so hours of cache life pass without waiting. A test scripts answers for a URL, runs a look-up
 * and then compares the number of requests sent: an unchanged count means the answer came from the
 * cache, a higher one that a host was asked again. The later tests put both halves together
 * through verify_user, and the last one builds the final record from plain values with no client
 * at all.
 */
#include "detect/verify.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "support/manual_clock.h"
#include "support/scripted_https_client.h"

namespace tavrin::detect {
namespace {

using namespace std::chrono_literals;
using testing::ok;
using testing::status;
using testing::transport_failure;

// These are the hosts of test_hosts() with the request path added. Scripts and request counts are
// keyed by the whole address without its query, so a host changed there has to change here too.
constexpr const char* mirror_profile = "https://mirror.test/v1/users/42";
constexpr const char* platform_profile = "https://platform.test/v1/users/42";
constexpr const char* mirror_avatar = "https://mirror-thumbs.test/v1/users/avatar-headshot";
constexpr const char* platform_avatar = "https://platform-thumbs.test/v1/users/avatar-headshot";

LookupHosts test_hosts() {
  LookupHosts hosts;
  hosts.mirror_users = "https://mirror.test";
  hosts.platform_users = "https://platform.test";
  hosts.mirror_thumbnails = "https://mirror-thumbs.test";
  hosts.platform_thumbnails = "https://platform-thumbs.test";
  return hosts;
}

// Member order matters: client is initialised from http and clock, so both must be declared before
// it.
struct VerifyFixture : ::testing::Test {
  testing::ManualClock clock;
  std::shared_ptr<testing::ScriptedHttpsClient> http = std::make_shared<testing::ScriptedHttpsClient>();
  LookupClient client{http, test_hosts(), clock.as_clock()};

  std::size_t requests_to(const std::string& url) {
    std::size_t n = 0;
    // The comparison adds 1 for an exact match and 0 otherwise.
    for (const auto& request : http->sent()) n += request.url == url;
    return n;
  }
};

TEST_F(VerifyFixture, AvatarRequestQueryInOrder) {
  http->script(mirror_avatar,
               {ok(R"({"data":[{"targetId":42,"state":"Completed","imageUrl":"https://img/42.png"}]})")});
  EXPECT_EQ(fetch_avatar(client, 42), "https://img/42.png");
  const auto sent = http->sent();
  // Must stop the test on failure, since sent[0] is read next.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, platform::HttpMethod::Get);
  EXPECT_EQ(sent[0].query,
            (platform::QueryPairs{{"userIds", "42"}, {"size", "150x150"}, {"format", "Png"}, {"isCircular", "false"}}));
}

TEST_F(VerifyFixture, AvatarCachingByOutcome) {
  struct Case {
    const char* why;
    std::vector<platform::HttpResult> mirror;
    std::vector<platform::HttpResult> platform;
    std::optional<std::string> answer;
    // How long until it is asked again; zero: not cached.
    std::chrono::seconds cached_for;
  };
  // Three lifetimes show up in the table: 1800 s for an https address, 300 s for a reply that
  // holds no usable address for id 42, and none when both hosts fail. A failed request is
  // therefore never remembered as "has no avatar".
  const std::vector<Case> cases{
      {"completed",
       {ok(R"({"data":[{"targetId":42,"state":"Completed","imageUrl":"https://img.test/u.png"}]})")},
       {},
       "https://img.test/u.png",
       1800s},
      {"scheme in capitals",
       {ok(R"({"data":[{"targetId":42,"state":"Completed","imageUrl":"HTTPS://img.test/u.png"}]})")},
       {},
       "HTTPS://img.test/u.png",
       1800s},
      {"http address",
       {ok(R"({"data":[{"targetId":42,"state":"Completed","imageUrl":"http://img.test/u.png"}]})")},
       {},
       std::nullopt,
       300s},
      {"javascript address",
       {ok(R"({"data":[{"targetId":42,"state":"Completed","imageUrl":"javascript:void 0"}]})")},
       {},
       std::nullopt,
       300s},
      {"address without scheme",
       {ok(R"({"data":[{"targetId":42,"state":"Completed","imageUrl":"//img.test/u.png"}]})")},
       {},
       std::nullopt,
       300s},
      {"pending",
       {ok(R"({"data":[{"targetId":42,"state":"Pending","imageUrl":"https://img.test/u.png"}]})")},
       {},
       std::nullopt,
       300s},
      {"unknown state",
       {ok(R"({"data":[{"targetId":42,"state":"Moderated","imageUrl":"https://img.test/u.png"}]})")},
       {},
       std::nullopt,
       300s},
      {"completed without address", {ok(R"({"data":[{"targetId":42,"state":"Completed"}]})")}, {}, std::nullopt, 300s},
      {"other ids only",
       {ok(R"({"data":[{"targetId":7,"state":"Completed","imageUrl":"https://img.test/u.png"}]})")},
       {},
       std::nullopt,
       300s},
      {"empty data", {ok(R"({"data":[]})")}, {}, std::nullopt, 300s},
      {"mirror down, platform answers",
       {transport_failure()},
       {ok(R"({"data":[{"targetId":42,"state":"Completed","imageUrl":"https://img.test/p.png"}]})")},
       "https://img.test/p.png",
       1800s},
      {"both fail", {status(503)}, {status(500)}, std::nullopt, 0s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A new client per case starts with an empty cache. The clock is shared and keeps running on
    // from case to case, which is harmless because only the time since the case's own first fetch
    // counts.
    http = std::make_shared<testing::ScriptedHttpsClient>();
    LookupClient fresh{http, test_hosts(), clock.as_clock()};
    http->script(mirror_avatar, c.mirror);
    if (!c.platform.empty()) http->script(platform_avatar, c.platform);
    EXPECT_EQ(fetch_avatar(fresh, 42), c.answer);
    const std::size_t first = http->sent_count();
    // With no lifetime to step through, an immediate second call must already cause new requests.
    if (c.cached_for.count() == 0) {
      fetch_avatar(fresh, 42);
      EXPECT_GT(http->sent_count(), first);
      continue;
    }
    // Tests both sides of the expiry: for 1800 s, the call at 1799 s sends nothing and the one at
    // 1800 s asks again. An entry whose age equals its lifetime has expired.
    clock.advance(c.cached_for - 1s);
    EXPECT_EQ(fetch_avatar(fresh, 42), c.answer);
    EXPECT_EQ(http->sent_count(), first);
    clock.advance(1s);
    fetch_avatar(fresh, 42);
    EXPECT_GT(http->sent_count(), first);
  }
}

TEST_F(VerifyFixture, ProfileCachedSixHours) {
  http->script(mirror_profile, {ok(R"({"created":"2019-01-01T00:00:00Z","isBanned":false,"description":""})")});
  EXPECT_EQ(fetch_profile(client, 42), (UserProfile{"2019-01-01T00:00:00Z", false}));
  // 21599 s is one second short of six hours (6 x 3600 = 21600), so the single request must still
  // be enough.
  clock.advance(21599s);
  EXPECT_TRUE(fetch_profile(client, 42));
  EXPECT_EQ(http->sent_count(), 1u);
  clock.advance(1s);
  fetch_profile(client, 42);
  EXPECT_EQ(http->sent_count(), 2u);
}

TEST_F(VerifyFixture, MissingProfileCachedOnlyWhenThePlatformItselfSaid404) {
  // Mirror times out, platform says 404: unknown account, remembered for 5 minutes.
  http->script(mirror_profile, {transport_failure()});
  http->script(platform_profile, {status(404)});
  EXPECT_EQ(fetch_profile(client, 42), std::nullopt);
  clock.advance(299s);
  EXPECT_EQ(fetch_profile(client, 42), std::nullopt);
  // One request to each host from the first call; the call at 299 s added none.
  EXPECT_EQ(http->sent_count(), 2u);
  clock.advance(1s);
  fetch_profile(client, 42);
  // At exactly 300 s the remembered miss has run out and both hosts are asked again, 2 + 2 = 4.
  EXPECT_EQ(http->sent_count(), 4u);

  // Mirror says 404, platform times out: nothing remembered.
  http->forget_sent();
  http->script(mirror_profile, {status(404)});
  http->script(platform_profile, {transport_failure()});
  // The fetch just before stored the miss again, so the clock has to pass its 5 minutes or the
  // next call would be answered from the cache.
  clock.advance(1h);
  EXPECT_EQ(fetch_profile(client, 42), std::nullopt);
  fetch_profile(client, 42);
  // Two calls with two hosts each. A mirror's 404 kept in the cache would leave the count at 2.
  EXPECT_EQ(http->sent_count(), 4u);
}

TEST_F(VerifyFixture, ProfileAndAvatarRunInParallel) {
  // Each look-up waits until the other has started: run one after the other, both would
  // give up waiting and answer nothing.
  std::atomic<int> started{0};
  auto rendezvous = [&started](std::string body) {
    // The body is copied into the handler because the handler runs after rendezvous has returned;
    // started is shared by reference so that both handlers count in the same place.
    return [&started, body](const platform::HttpRequest&) -> platform::HttpResult {
      ++started;
      // Uses real time, not the manual clock, as the two look-ups really wait for each other. The
      // limit turns a sequential run into a failed comparison instead of a hang.
      const auto give_up = std::chrono::steady_clock::now() + 5s;
      while (started.load() < 2) {
        if (std::chrono::steady_clock::now() > give_up) return transport_failure("alone");
        std::this_thread::sleep_for(1ms);
      }
      return ok(body);
    };
  };
  http->respond_with(mirror_profile, rendezvous(R"({"created":"2016-05-01T00:00:00Z","isBanned":true})"));
  http->respond_with(
      mirror_avatar,
      rendezvous(R"({"data":[{"targetId":42,"state":"Completed","imageUrl":"https://img.test/a.png"}]})"));
  Verification verification = verify_user(client, 42);
  EXPECT_EQ(verification, (Verification{"https://img.test/a.png", UserProfile{"2016-05-01T00:00:00Z", true}}));
}

TEST_F(VerifyFixture, ACachedHalfIsAnsweredWithoutARequestAndTheOtherHalfIsFetched) {
  http->script(mirror_avatar,
               {ok(R"({"data":[{"targetId":42,"state":"Completed","imageUrl":"https://img.test/a.png"}]})")});
  // Without isBanned in the reply the profile reads as not banned, as the expected values below
  // show.
  http->script(mirror_profile, {ok(R"({"created":"2016-05-01T00:00:00Z"})")});
  EXPECT_EQ(fetch_avatar(client, 42), "https://img.test/a.png");
  EXPECT_EQ(verify_user(client, 42),
            (Verification{"https://img.test/a.png", UserProfile{"2016-05-01T00:00:00Z", false}}));
  // The avatar's one request belongs to fetch_avatar; verify_user found that answer in the cache
  // and sent only the profile request.
  EXPECT_EQ(requests_to(mirror_avatar), 1u);
  EXPECT_EQ(requests_to(mirror_profile), 1u);
  EXPECT_EQ(verify_user(client, 42),
            (Verification{"https://img.test/a.png", UserProfile{"2016-05-01T00:00:00Z", false}}));
  EXPECT_EQ(http->sent_count(), 2u);
}

TEST_F(VerifyFixture, AThrowingLookUpCountsAsNone) {
  http->respond_with(mirror_avatar,
                     [](const platform::HttpRequest&) -> platform::HttpResult { throw std::runtime_error("boom"); });
  // An int is not a std::exception, so a handler for that type alone would let it through.
  http->respond_with(platform_avatar, [](const platform::HttpRequest&) -> platform::HttpResult { throw 42; });
  http->script(mirror_profile, {ok(R"({"isBanned":true})")});
  Verification verification = verify_user(client, 42);
  // Neither exception may leave verify_user or spoil the other half: the profile still arrives,
  // with no creation date because the reply has none.
  EXPECT_EQ(verification.avatar_url, std::nullopt);
  EXPECT_EQ(verification.profile, (UserProfile{std::nullopt, true}));
}

TEST(BuildVerifiedUser, FieldSourcesAndFallbacks) {
  // With no display name the user name takes its place, so "PlayerOne" is expected twice. An empty
  // Verification gives no avatar, no date and not banned.
  const ResolvedUser resolved{9, "PlayerOne", std::nullopt, true, "playerone"};
  EXPECT_EQ(build_verified_user(resolved, {}),
            (VerifiedUser{9, "PlayerOne", "PlayerOne", true, std::nullopt, std::nullopt, false}));
  const ResolvedUser named{9, "PlayerOne", "The One", false, std::nullopt};
  EXPECT_EQ(build_verified_user(named, Verification{"https://a", UserProfile{"2020", true}}),
            (VerifiedUser{9, "PlayerOne", "The One", false, "https://a", "2020", true}));
}

}  // namespace
}  // namespace tavrin::detect
