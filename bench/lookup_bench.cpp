// The player look-up of one capture against local HTTPS fakes of the platform's hosts:
// warm caches (no request at all) and cold caches (one batch, then profile and avatar in
// parallel). Every reply is delayed by the same amount, so the cold figure shows how
// many rounds of requests a pass costs. Prints medians.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "detect/player_choice.h"
#include "platform/curl/curl_https_client.h"
#include "support/fake_hosts.h"

namespace {

using namespace tavrin;
using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The candidates' capture region: 300 x 100, as by default, plain: nothing lies against its sides.
const RgbImage plain_region = RgbImage::black(300, 100);

Candidate candidate(std::string name, float score) {
  Candidate c;
  c.username = name;
  c.raw = std::move(name);
  c.bbox = {100, 40, 100, 20};  // clear of the region's sides
  c.score = score;
  return c;
}

double time_ms(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 25;
  const int reply_delay_ms = argc > 2 ? std::atoi(argv[2]) : 40;

  testing::FakeHosts hosts;
  const testing::FakeReply batch{
      .body = R"({"data":[{"requestedUsername":"PlayerOne","id":42,"name":"PlayerOne","displayName":"One"}]})",
      .delay_ms = reply_delay_ms};
  const testing::FakeReply profile{.body = R"({"created":"2016-05-01T00:00:00Z","isBanned":false})",
                                   .delay_ms = reply_delay_ms};
  const testing::FakeReply avatar{
      .body = R"({"data":[{"targetId":42,"state":"Completed","imageUrl":"https://img.test/42.png"}]})",
      .delay_ms = reply_delay_ms};
  hosts.route(testing::mirror_users, "POST", "/v1/usernames/users", {batch});
  hosts.route(testing::mirror_users, "GET", "/v1/users/42", {profile});
  hosts.route(testing::mirror_thumbnails, "GET", "/v1/users/avatar-headshot", {avatar});

  platform::curl::HttpsClientConfig config;
  config.ca_file = hosts.ca_file();
  auto http = platform::curl::CurlHttpsClient::create(config);
  if (!http) {
    std::fprintf(stderr, "no HTTPS client: %s\n", http.error().log_text().c_str());
    return 1;
  }
  const std::vector<Candidate> candidates{candidate("PlayerOne", 0.8f), candidate("Moderator", 0.6f),
                                          candidate("Builderman", 0.5f), candidate("R0bin", 0.4f)};

  std::vector<double> cold, warm;
  std::size_t cold_requests = 0;
  for (int i = 0; i < rounds; ++i) {
    hosts.reset();
    hosts.route(testing::mirror_users, "POST", "/v1/usernames/users", {batch});
    hosts.route(testing::mirror_users, "GET", "/v1/users/42", {profile});
    hosts.route(testing::mirror_thumbnails, "GET", "/v1/users/avatar-headshot", {avatar});
    LookupClient client(*http, hosts.lookup_hosts());
    cold.push_back(time_ms([&] { detect::look_up_player(client, candidates, plain_region); }));
    cold_requests = hosts.requests().size();
    for (int j = 0; j < 20; ++j)
      warm.push_back(time_ms([&] { detect::look_up_player(client, candidates, plain_region); }));
    if (hosts.requests().size() != cold_requests) {
      std::fprintf(stderr, "warm look-ups sent requests\n");
      return 1;
    }
  }

  std::printf("player look-up, %d rounds, every reply delayed %d ms\n", rounds, reply_delay_ms);
  std::printf("  cold caches: median %.2f ms, %zu requests (batch, then profile and avatar in parallel)\n",
              median(cold), cold_requests);
  std::printf("  cold minus two reply delays (TLS, HTTP and decoding): %.2f ms\n", median(cold) - 2.0 * reply_delay_ms);
  std::printf("  warm caches: median %.4f ms, 0 requests\n", median(warm));
  return 0;
}
