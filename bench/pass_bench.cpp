// The whole recognition pass on a rendered fixture with the real models, against local
// HTTPS fakes of the platform's hosts: verification off, on with warm caches, and on
// with cold caches (a fresh look-up client each time, every reply delayed the same).
// Prints medians of elapsedMs and of the wall time.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "detect/player_choice.h"
#include "ocr/paddle/image_file.h"
#include "pipeline/recognition_pass.h"
#include "platform/curl/lookup_client_factory.h"
#include "platform/fake/fake_screen_source.h"
#include "platform/onnx/onnx_model.h"
#include "support/fake_hosts.h"

namespace {

using namespace tavrin;
namespace fs = std::filesystem;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::vector<std::uint8_t> rgba_of(const RgbImage& image) {
  std::vector<std::uint8_t> rgba;
  for (std::size_t i = 0; i < image.pixels.size(); i += 3) {
    rgba.insert(rgba.end(), {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2], 255});
  }
  return rgba;
}

void route_player(testing::FakeHosts& hosts, int delay_ms) {
  hosts.reset();
  hosts.route(testing::mirror_users, "POST", "/v1/usernames/users",
              {{.body = R"({"data":[{"requestedUsername":"Maverick_23","id":42,"name":"Maverick_23"}]})",
                .delay_ms = delay_ms}});
  hosts.route(testing::mirror_users, "GET", "/v1/users/42",
              {{.body = R"({"created":"2016-05-01T00:00:00Z"})", .delay_ms = delay_ms}});
  hosts.route(testing::mirror_thumbnails, "GET", "/v1/users/avatar-headshot",
              {{.body = R"({"data":[{"targetId":42,"state":"Completed","imageUrl":"https://img.test/42.png"}]})",
                .delay_ms = delay_ms}});
}

struct Figures {
  std::vector<double> elapsed;
  std::vector<double> wall;
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
  const int delay_ms = argc > 2 ? std::atoi(argv[2]) : 40;
  const fs::path source(TAVRIN_SOURCE_DIR);

  auto image = paddle::load_rgb_image(source / "tests" / "fixtures" / "ocr" / "dejavu-18-light.png");
  if (!image) {
    std::fprintf(stderr, "%s\n", image.error().log_text().c_str());
    return 1;
  }
  platform::fake::FakeScreenSource screen;
  screen.add_display(DisplayInfo{1, Rect{0, 0, image->width, image->height}, 1.0f, true}, rgba_of(*image));
  platform::FixedResources resources(source);
  platform::onnx::OnnxModelLoader loader({2});
  testing::FakeHosts hosts;
  platform::curl::LookupClientOptions options;
  options.http.ca_file = hosts.ca_file();
  options.hosts = hosts.lookup_hosts();

  AppState state(default_settings(), default_keybinds());
  pipeline::RecognitionSources sources{
      screen, {resources, std::nullopt, loader}, [&options] { return platform::curl::build_lookup_client(options); }};
  auto set_verify = [&state](bool on) {
    Settings settings = state.settings();
    settings.behaviour.verify_with_roblox = on;
    state.set_settings(settings);
  };
  auto run = [&](Figures& figures, AppState& target) {
    const auto start = std::chrono::steady_clock::now();
    auto result = pipeline::recognize_at_cursor(sources, target, 150, 52);
    const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!result) {
      std::fprintf(stderr, "pass failed: %s\n", result.error().log_text().c_str());
      std::exit(1);
    }
    figures.elapsed.push_back(static_cast<double>(result->elapsed_ms));
    figures.wall.push_back(wall);
    return result->user.has_value();
  };

  // Load the engine once; the pass reuses it, as after the start-up preload.
  set_verify(false);
  Figures ignored;
  run(ignored, state);

  Figures off, warm, cold;
  std::size_t cold_requests = 0;
  route_player(hosts, delay_ms);
  set_verify(true);
  if (!run(ignored, state)) std::fprintf(stderr, "warning: the look-up resolved nothing\n");
  for (int i = 0; i < rounds; ++i) {
    set_verify(false);
    run(off, state);
    set_verify(true);
    run(warm, state);
  }
  for (int i = 0; i < rounds; ++i) {
    route_player(hosts, delay_ms);
    AppState fresh(state.settings(), default_keybinds());
    // Share the loaded engine; only the look-up client (and its caches) is new. The cell
    // hands back the engine it was given, which needs no look.
    (void)fresh.ocr_engine.get_or_try_init([&] { return Result<std::shared_ptr<OcrEngine>>(state.ocr_engine.peek()); });
    run(cold, fresh);
    cold_requests = hosts.requests().size();
  }

  // The look-up step alone, on the candidates that pass read: the same work the pass
  // adds, without the reading's noise on a busy machine.
  set_verify(false);
  auto read = pipeline::recognize_at_cursor(sources, state, 150, 52);
  std::vector<Candidate> candidates{read->candidate};
  candidates.insert(candidates.end(), read->alternates.begin(), read->alternates.end());
  // A plain picture of the region's size: nothing lies against its sides.
  const RgbImage region = RgbImage::black(read->region.width, read->region.height);
  auto time_lookup = [&candidates, &region](LookupClient& client) {
    const auto start = std::chrono::steady_clock::now();
    detect::look_up_player(client, candidates, region);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  std::vector<double> step_warm, step_cold;
  auto shared = state.lookup.peek();
  for (int i = 0; i < rounds * 10; ++i) step_warm.push_back(time_lookup(*shared));
  std::size_t step_cold_requests = 0;
  for (int i = 0; i < rounds; ++i) {
    route_player(hosts, delay_ms);
    auto client = platform::curl::build_lookup_client(options);
    step_cold.push_back(time_lookup(**client));
    step_cold_requests = hosts.requests().size();
  }

  std::printf("recognition pass on a 300x100 fixture, %d rounds, replies delayed %d ms\n", rounds, delay_ms);
  std::printf("  look-up step, warm caches: median %.3f ms, 0 requests\n", median(step_warm));
  std::printf("  look-up step, cold caches: median %.2f ms, %zu requests (%.2f ms beyond two reply delays)\n",
              median(step_cold), step_cold_requests, median(step_cold) - 2.0 * delay_ms);
  std::printf("  verification off:        elapsedMs median %.0f, wall %.2f ms\n", median(off.elapsed),
              median(off.wall));
  std::printf("  verification on, warm:   elapsedMs median %.0f, wall %.2f ms (adds %.2f ms)\n", median(warm.elapsed),
              median(warm.wall), median(warm.wall) - median(off.wall));
  std::printf("  verification on, cold:   elapsedMs median %.0f, wall %.2f ms (adds %.2f ms, %zu requests)\n",
              median(cold.elapsed), median(cold.wall), median(cold.wall) - median(off.wall), cold_requests);
  return 0;
}
