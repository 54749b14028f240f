// The recognition pass on the real models and rendered fixtures, with the screen and
// the platform's hosts faked.

#include "pipeline/recognition_pass.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "detect/lookup_client.h"
#include "ocr/paddle/image_file.h"
#include "ocr/paddle/onnx_model.h"
#include "platform/fake/fake_screen_source.h"
#include "support/scripted_https_client.h"
#include "support/temp_dir.h"

namespace tavrin::pipeline {
namespace {

namespace fs = std::filesystem;
using testing::ok;

fs::path source_dir() {
  const char* dir = std::getenv("TAVRIN_SOURCE_DIR");
  return dir ? fs::path(dir) : fs::current_path();
}

std::vector<std::uint8_t> rgba_of(const RgbImage& image) {
  std::vector<std::uint8_t> rgba;
  rgba.reserve(image.pixels.size() / 3 * 4);
  for (std::size_t i = 0; i < image.pixels.size(); i += 3) {
    rgba.insert(rgba.end(), {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2], 255});
  }
  return rgba;
}

detect::LookupHosts test_hosts() {
  detect::LookupHosts hosts;
  hosts.mirror_users = "https://mirror.test";
  hosts.platform_users = "https://platform.test";
  hosts.mirror_thumbnails = "https://mirror-thumbs.test";
  hosts.platform_thumbnails = "https://platform-thumbs.test";
  return hosts;
}

constexpr const char* mirror_batch = "https://mirror.test/v1/usernames/users";

// A 300 x 100 display at (1000, 200) showing one fixture picture.
struct PassFixture : ::testing::Test {
  platform::fake::FakeScreenSource screen;
  platform::FixedResources resources{source_dir()};
  paddle::OnnxModelLoader loader{{2}};
  AppState state{default_settings(), default_keybinds()};
  std::shared_ptr<testing::ScriptedHttpsClient> http = std::make_shared<testing::ScriptedHttpsClient>();
  int clients_built = 0;
  RecognitionSources sources{screen, {resources, std::nullopt, loader}, [this]() -> Result<std::shared_ptr<LookupClient>> {
                               ++clients_built;
                               return std::make_shared<LookupClient>(http, test_hosts());
                             }};

  void show(const std::string& fixture) {
    auto image = paddle::load_rgb_image(source_dir() / "tests" / "fixtures" / "ocr" / fixture);
    ASSERT_TRUE(image) << image.error().display();
    screen.add_display(DisplayInfo{7, Rect{1000, 200, image->width, image->height}, 1.0f, true}, rgba_of(*image));
  }
  void verify(bool on) {
    Settings settings = state.settings();
    settings.behaviour.verify_with_roblox = on;
    state.set_settings(settings);
  }
};

TEST_F(PassFixture, ARegionErrorWinsOverAMissingModel) {
  testing::TempDir empty;
  platform::FixedResources nowhere(empty.path());
  RecognitionSources broken{screen, {nowhere, std::nullopt, loader}, sources.make_lookup_client};
  auto no_display = recognize_at_cursor(broken, state, 5, 5);
  ASSERT_FALSE(no_display);
  EXPECT_EQ(no_display.error().kind(), ErrorKind::NoDisplay);

  show("dejavu-18-light.png");
  auto no_model = recognize_at_cursor(broken, state, 1150, 252);
  ASSERT_FALSE(no_model);
  EXPECT_EQ(no_model.error().kind(), ErrorKind::ModelMissing);
}

TEST_F(PassFixture, ARegionWithoutTextGivesNoUsernameAndNoRequest) {
  screen.add_display(DisplayInfo{1, Rect{0, 0, 300, 100}, 1.0f, true});
  auto result = recognize_at_cursor(sources, state, 150, 50);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), ErrorKind::NoUsername);
  EXPECT_EQ(result.error().user_message(), "No username found near the cursor.");
  EXPECT_EQ(http->sent_count(), 0u);
}

TEST_F(PassFixture, VerificationOffSendsNothingAndReportsTheBestCandidate) {
  show("dejavu-18-light.png");
  verify(false);
  auto result = recognize_at_cursor(sources, state, 1150, 252);
  ASSERT_TRUE(result) << result.error().display();
  EXPECT_EQ(result->candidate.username, "Maverick_23");
  EXPECT_FALSE(result->user);
  EXPECT_EQ(result->region, (Rect{1000, 200, 300, 100}));
  EXPECT_EQ(clients_built, 0);
  EXPECT_EQ(http->sent_count(), 0u);
}

TEST_F(PassFixture, NetworkDownStillGivesTheResultWithoutAPlayer) {
  show("dejavu-18-light.png");
  auto result = recognize_at_cursor(sources, state, 1150, 252);
  ASSERT_TRUE(result) << result.error().display();
  EXPECT_EQ(result->candidate.username, "Maverick_23");
  EXPECT_FALSE(result->user);
  EXPECT_GE(http->sent_count(), 2u);  // mirror, then platform
  // The client is built once and kept for the next capture.
  recognize_at_cursor(sources, state, 1150, 252);
  EXPECT_EQ(clients_built, 1);
}

TEST_F(PassFixture, AClientThatCannotBeBuiltIsTriedAgainNextCapture) {
  show("dejavu-18-light.png");
  int attempts = 0;
  RecognitionSources failing{screen, sources.models, [&attempts]() -> Result<std::shared_ptr<LookupClient>> {
                               ++attempts;
                               return fail(AppError::runtime("no TLS"));
                             }};
  ASSERT_TRUE(recognize_at_cursor(failing, state, 1150, 252));
  ASSERT_TRUE(recognize_at_cursor(failing, state, 1150, 252));
  EXPECT_EQ(attempts, 2);
}

TEST_F(PassFixture, PlatformSpellingIsChosenAndTheReadEntryIsNotAnAlternate) {
  show("dejavu-18-light.png");
  http->script(mirror_batch, {ok(R"({"data":[{"requestedUsername":"maverick_23","id":77,"name":"MAVERICK_23"}]})")});
  auto result = recognize_at_cursor(sources, state, 1150, 252);
  ASSERT_TRUE(result) << result.error().display();
  EXPECT_EQ(result->candidate.username, "MAVERICK_23");
  EXPECT_EQ(result->candidate.raw, "Maverick_23");
  ASSERT_TRUE(result->user);
  EXPECT_EQ(result->user->id, 77u);
  for (const Candidate& alternate : result->alternates) EXPECT_NE(alternate.username, "Maverick_23");
  EXPECT_LE(result->alternates.size(), 4u);
}

}  // namespace
}  // namespace tavrin::pipeline
