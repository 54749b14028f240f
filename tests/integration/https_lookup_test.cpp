// The look-up and verification through the real libcurl client against local HTTPS
// fakes of the platform's hosts.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "detect/host_request.h"
#include "detect/name_lookup.h"
#include "detect/player_choice.h"
#include "detect/verify.h"
#include "platform/curl/curl_https_client.h"
#include "support/fake_hosts.h"

namespace tavrin {
namespace {

using namespace std::chrono_literals;
using testing::FakeHosts;
using testing::FakeReply;

constexpr std::string_view usernames = "/v1/usernames/users";
constexpr std::string_view avatar = "/v1/users/avatar-headshot";

// The candidates' capture region: 300 x 100, as by default, plain: nothing lies against its sides.
const RgbImage plain_region = RgbImage::black(300, 100);

// name is copied into username before it is moved into raw; the other order would leave username
// with a moved-from string. The box spans 100 to 200 of the region's 300 columns and 40 to 60 of
// its 100 rows.
Candidate candidate(std::string name, float score = 0.5f) {
  Candidate c;
  c.username = name;
  c.raw = std::move(name);
  c.bbox = {100, 40, 100, 20};  // clear of the region's sides
  c.score = score;
  return c;
}

// The fake hosts are started once per suite and shared by its tests. The tests count requests from
// zero, so they rely on SetUp to clear what the previous one left.
class HttpsLookup : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { hosts_ = new FakeHosts(); }
  static void TearDownTestSuite() {
    delete hosts_;
    hosts_ = nullptr;
  }
  void SetUp() override { hosts_->reset(); }

  // Short time-outs keep the slow-host cases quick; the defaults are checked elsewhere.
  static platform::curl::HttpsClientConfig test_config() {
    platform::curl::HttpsClientConfig config;
    config.connect_timeout = 1000ms;
    // Must stay below the 2500 ms delay of the "too slow" row, or that reply would arrive in time.
    config.total_timeout = 1500ms;
    config.ca_file = hosts_->ca_file();
    return config;
  }
  // The default argument is evaluated at each call, so hosts_ is read only once the suite has set
  // it up.
  std::shared_ptr<platform::HttpsClient> http(platform::curl::HttpsClientConfig config = test_config()) {
    auto client = platform::curl::CurlHttpsClient::create(std::move(config));
    EXPECT_TRUE(client) << client.error().log_text();
    return *client;
  }
  LookupClient lookup_client() { return LookupClient(http(), hosts_->lookup_hosts()); }

  static FakeHosts* hosts_;
};

FakeHosts* HttpsLookup::hosts_ = nullptr;

TEST_F(HttpsLookup, ServerReceivesUserAgentJsonBodyInKeyOrderAndQueryInOrder) {
  hosts_->route(
      testing::mirror_users, "POST", usernames,
      {{.body = R"({"data":[{"requestedUsername":"PlayerOne","id":42,"name":"PlayerOne","displayName":"One"}]})"}});
  hosts_->route(testing::mirror_users, "GET", "/v1/users/42",
                {{.body = R"({"created":"2016-05-01T00:00:00Z","isBanned":false})"}});
  hosts_->route(testing::mirror_thumbnails, "GET", avatar,
                {{.body = R"({"data":[{"targetId":42,"state":"Completed","imageUrl":"https://img.test/42.png"}]})"}});
  auto client = lookup_client();
  detect::PlayerChoice choice = detect::look_up_player(client, {candidate("PlayerOne")}, plain_region);
  ASSERT_TRUE(choice.user);
  EXPECT_EQ(*choice.user,
            (VerifiedUser{42, "PlayerOne", "One", false, "https://img.test/42.png", "2016-05-01T00:00:00Z", false}));

  auto requests = hosts_->requests();
  ASSERT_EQ(requests.size(), 3u);
  const auto& batch = requests[0];
  EXPECT_EQ(batch.method, "POST");
  EXPECT_EQ(batch.path, usernames);
  EXPECT_EQ(batch.query, "");
  EXPECT_EQ(batch.header("User-Agent"), "JixLumiro/1.0.2");
  EXPECT_EQ(batch.header("Content-Type"), "application/json");
  // The spellings come from candidate_names itself, so this test checks how they are sent and not
  // which are chosen. The body is compared as text, which makes the order of its keys count.
  const std::string expected_names = nlohmann::json(detect::candidate_names("PlayerOne")).dump();
  EXPECT_EQ(batch.body, R"({"usernames":)" + expected_names + R"(,"excludeBannedUsers":false})");
  // The order of the other two requests is not assumed; the picture request is found by its path.
  for (const auto& request : requests) {
    EXPECT_EQ(request.header("User-Agent"), "JixLumiro/1.0.2");
    if (request.path == avatar) {
      EXPECT_EQ(request.host, testing::mirror_thumbnails);
      EXPECT_EQ(request.query, "userIds=42&size=150x150&format=Png&isCircular=false");
    }
  }
}

struct HostFailure {
  const char* why;
  FakeReply reply;
  // GoogleTest finds PrintTo and shows the row by its name instead of its raw bytes.
  friend void PrintTo(const HostFailure& c, std::ostream* out) { *out << c.why; }
};

// Each test of this suite runs once per row of the table below, with the row's reply as the
// failure: nine rows and two tests make 18 runs.
class FailingMirror : public HttpsLookup, public ::testing::WithParamInterface<HostFailure> {};

// The first two requests show the order, mirror and then platform; the lower bound on the count
// leaves room for more.
TEST_P(FailingMirror, PlatformIsAskedNextAndAnswers) {
  hosts_->route(testing::mirror_users, "POST", usernames, {GetParam().reply});
  hosts_->route(testing::platform_users, "POST", usernames,
                {{.body = R"({"data":[{"requestedUsername":"abc","id":5,"name":"Abc"}]})"}});
  auto client = lookup_client();
  auto resolved = detect::resolve_names(client, detect::lookup_names({candidate("abc")}));
  ASSERT_EQ(resolved.count("abc"), 1u);
  auto requests = hosts_->requests();
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests[0].host, testing::mirror_users);
  EXPECT_EQ(requests[1].host, testing::platform_users);
}

// Without an answer there is still a chosen candidate, here the first with 0.6 against 0.5, but no
// user. The failure is not remembered, so the second look-up asks both hosts again: 2 hosts x 2
// look-ups = 4 requests.
TEST_P(FailingMirror, BothFailingGivesNoPlayerAndTheNextCaptureAsksAgain) {
  hosts_->route(testing::mirror_users, "POST", usernames, {GetParam().reply});
  hosts_->route(testing::platform_users, "POST", usernames, {GetParam().reply});
  auto client = lookup_client();
  const std::vector<Candidate> list{candidate("abc", 0.6f), candidate("def")};
  detect::PlayerChoice choice = detect::look_up_player(client, list, plain_region);
  EXPECT_EQ(choice.chosen, list[0]);
  EXPECT_FALSE(choice.user);
  detect::look_up_player(client, list, plain_region);
  EXPECT_EQ(hosts_->requests().size(), 4u);
}

// Beside the error statuses, the rows cover bodies that arrive but cannot be used: HTML, JSON cut
// to 10 bytes, and an id given as a string. "huge" repeats 10 spaces 110000 times, 1100000 bytes
// against a cap of 1048576. "too slow" waits 2500 ms against a total time-out of 1500 ms.
INSTANTIATE_TEST_SUITE_P(
    Table, FailingMirror,
    ::testing::Values(HostFailure{"503", {.status = 503, .body = "unavailable"}},
                      HostFailure{"429", {.status = 429, .body = R"({"errors":[{"code":0}]})"}},
                      HostFailure{"404", {.status = 404, .body = "{}"}},
                      HostFailure{"html", {.body = "<!doctype html><title>Just a moment</title>"}},
                      HostFailure{"truncated", {.body = R"({"data":[{"id":1,"name":"abc"}]})", .truncate_to = 10}},
                      HostFailure{"malformed", {.body = R"({"data":[{"id":"1","name":"abc"}]})"}},
                      HostFailure{"huge", {.body = "          ", .repeat = 110000}},
                      HostFailure{"dropped", {.drop = true}},
                      HostFailure{"too slow", {.body = R"({"data":[]})", .delay_ms = 2500}}),
    [](const auto& info) {
      std::string name = info.param.why;
      // Test names may hold only letters, digits and underscores, so "too slow" becomes
      // "too_slow". The cast is needed because isalnum is undefined for negative char values.
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// Pins the default values without sending anything; test_config changes only the time-outs and the
// CA file, so the other defaults apply in the tests too.
TEST_F(HttpsLookup, DefaultConfigurationOfTheClient) {
  platform::curl::HttpsClientConfig defaults;
  EXPECT_EQ(defaults.user_agent, "JixLumiro/1.0.2");
  EXPECT_EQ(defaults.connect_timeout, 3s);
  EXPECT_EQ(defaults.total_timeout, 6s);
  EXPECT_EQ(defaults.max_body_bytes, 1024u * 1024u);
  detect::LookupHosts production;
  EXPECT_EQ(production.mirror_users, "https://users.roproxy.com");
  EXPECT_EQ(production.platform_users, "https://users.roblox.com");
  EXPECT_EQ(production.mirror_thumbnails, "https://thumbnails.roproxy.com");
  EXPECT_EQ(production.platform_thumbnails, "https://thumbnails.roblox.com");
}

TEST_F(HttpsLookup, RefusesPlainHttpWithoutConnecting) {
  auto client = http();
  std::string base = hosts_->base(testing::mirror_users);
  // Replaces the five letters of "https" and leaves the rest of the address alone, so only the
  // scheme can cause the refusal.
  base.replace(0, 5, "http");
  auto reply = client->send(detect::build_request(platform::HttpMethod::Get, base, "/v1/users/1"));
  ASSERT_FALSE(reply);
  EXPECT_NE(reply.error().text.find("not https"), std::string::npos);
  EXPECT_TRUE(hosts_->requests().empty());
}

// The last request is the control: with the test CA and the numeric address the same path gives
// 200, so the two failures before it come from the certificate checks.
TEST_F(HttpsLookup, CertificateAndHostNameAreChecked) {
  hosts_->route(testing::mirror_users, "GET", "/v1/users/1", {{.body = "{}"}});
  const std::string base = hosts_->base(testing::mirror_users);

  // The test CA is not in the system's store.
  platform::curl::HttpsClientConfig system_store = test_config();
  system_store.ca_file.reset();
  EXPECT_FALSE(http(system_store)->send(detect::build_request(platform::HttpMethod::Get, base, "/v1/users/1")));

  // The certificate names 127.0.0.1, not localhost.
  std::string by_name = base;
  by_name.replace(by_name.find("127.0.0.1"), 9, "localhost");
  EXPECT_FALSE(http()->send(detect::build_request(platform::HttpMethod::Get, by_name, "/v1/users/1")));

  EXPECT_EQ(http()->send(detect::build_request(platform::HttpMethod::Get, base, "/v1/users/1"))->status, 200);
}

// The cap is the default of 1048576 bytes, which test_config leaves alone. A body of exactly that
// size passes and one byte more fails.
TEST_F(HttpsLookup, ReplyBodyOverTheCapFailsAndOneJustUnderPasses) {
  auto client = http();
  const std::string base = hosts_->base(testing::platform_users);
  hosts_->route(testing::platform_users, "GET", "/big", {{.body = "x", .repeat = 1024 * 1024 + 1}});
  hosts_->route(testing::platform_users, "GET", "/fits", {{.body = "x", .repeat = 1024 * 1024}});
  auto big = client->send(detect::build_request(platform::HttpMethod::Get, base, "/big"));
  ASSERT_FALSE(big);
  EXPECT_NE(big.error().text.find("larger than"), std::string::npos);
  auto fits = client->send(detect::build_request(platform::HttpMethod::Get, base, "/fits"));
  ASSERT_TRUE(fits) << fits.error().text;
  EXPECT_EQ(fits->body.size(), 1024u * 1024u);
}

// A CA file that does not exist is reported when the client is created, not at the first request.
TEST_F(HttpsLookup, MissingCertificateFileMeansNoClient) {
  platform::curl::HttpsClientConfig config = test_config();
  config.ca_file = "/nonexistent/ca.pem";
  EXPECT_FALSE(platform::curl::CurlHttpsClient::create(config));
}

}  // namespace
}  // namespace tavrin
