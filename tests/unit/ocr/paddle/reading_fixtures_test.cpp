// The real models on the rendered fixtures: each picture is read as the captured region
// and the expected name must come out first (with the fixture's roster where the model
// honestly misreads a character).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "capture/geometry.h"
#include "detect/lookup_entries.h"
#include "detect/pointed_name.h"
#include "ocr/paddle/engine_loader.h"
#include "ocr/paddle/image_file.h"
#include "ocr/paddle/reader.h"
#include "ocr/region_names.h"
#include "platform/onnx/onnx_model.h"

namespace tavrin::paddle {
namespace {

namespace fs = std::filesystem;

fs::path source_dir() {
  const char* dir = std::getenv("TAVRIN_SOURCE_DIR");
  return dir ? fs::path(dir) : fs::current_path();
}

// The lines of a fixture folder's manifest.jsonl, one JSON object each.
std::vector<nlohmann::json> manifest_of(const fs::path& folder) {
  std::ifstream manifest(folder / "manifest.jsonl");
  if (!manifest) ADD_FAILURE() << "no manifest in " << folder;
  std::vector<nlohmann::json> entries;
  for (std::string line; std::getline(manifest, line);) entries.push_back(nlohmann::json::parse(line));
  return entries;
}

// The candidates read on `image` with the cursor where the manifest's entry puts it.
std::vector<Candidate> candidates_at_the_cursor(const OcrEngine& engine, const RgbImage& image,
                                                const nlohmann::json& entry,
                                                const std::vector<std::string>& roster = {}) {
  const auto cursor = entry.at("cursor").get<std::vector<std::int32_t>>();
  const Rect region{0, 0, image.width, image.height};
  const RegionPoint at = cursor_in_region(region, cursor.at(0), cursor.at(1));
  auto lines = read_lines(engine, image, at);
  if (!lines) {
    ADD_FAILURE() << lines.error().log_text();
    return {};
  }
  return names_in_region(*lines, image.width, image.height, at, roster);
}

class RealModels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static const platform::FixedResources resources(source_dir());
    static const platform::onnx::OnnxModelLoader loader({2});
    auto loaded = load_ocr_engine({resources, std::nullopt, loader});
    if (loaded) {
      engine_ = *loaded;
    } else {
      load_error_ = loaded.error().log_text();
    }
  }
  static void TearDownTestSuite() { engine_.reset(); }
  void SetUp() override { ASSERT_TRUE(engine_) << load_error_ << " (run scripts/setup)"; }

  static std::shared_ptr<OcrEngine> engine_;
  static std::string load_error_;
};

std::shared_ptr<OcrEngine> RealModels::engine_;
std::string RealModels::load_error_;

TEST_F(RealModels, CharsetMatchesTheRecogniser) {
  EXPECT_EQ(engine_->charset().size(), 6625u);
  EXPECT_EQ(std::count(engine_->allowed().begin(), engine_->allowed().end(), true), 65);
}

TEST_F(RealModels, ReadsEveryFixtureName) {
  const fs::path folder = source_dir() / "tests" / "fixtures" / "ocr";
  int fixtures = 0;
  for (const auto& entry : manifest_of(folder)) {
    const std::string image_name = entry.at("image");
    SCOPED_TRACE(image_name);
    ++fixtures;
    auto image = load_rgb_image(folder / image_name);
    ASSERT_TRUE(image) << image.error().log_text();
    const auto roster = entry.value("roster", std::vector<std::string>{});
    const auto candidates = candidates_at_the_cursor(*engine_, *image, entry, roster);
    ASSERT_FALSE(candidates.empty());
    EXPECT_EQ(candidates.front().username, entry.at("expect").get<std::string>());
    if (!roster.empty()) EXPECT_GE(candidates.front().score, 2.0f);
  }
  EXPECT_GE(fixtures, 8);
}

// Screen-like pictures (tests/fixtures/screen/render-screen-names): a rank line under the
// name, a neighbour above it, a name the detector splits at its underscore, the cursor on
// the first or last letters. The name under the cursor comes out first, without a roster.
TEST_F(RealModels, ChoosesTheNameUnderTheCursorOnScreenLikePictures) {
  const fs::path folder = source_dir() / "tests" / "fixtures" / "screen";
  int pictures = 0;
  for (const auto& entry : manifest_of(folder)) {
    const std::string image_name = entry.at("image");
    SCOPED_TRACE(image_name);
    ++pictures;
    auto image = load_rgb_image(folder / image_name);
    ASSERT_TRUE(image) << image.error().log_text();
    const auto candidates = candidates_at_the_cursor(*engine_, *image, entry);
    ASSERT_FALSE(candidates.empty());
    EXPECT_EQ(candidates.front().username, entry.at("expect").get<std::string>());
  }
  EXPECT_GE(pictures, 6);
}

// Game scenes (tests/fixtures/scenes, cut from the scenes of render-scenes and from captures):
// chat lines, feeds, player lists and panel rows. The name under the cursor comes out first,
// and only where the reading may be the pointed player's is a look-up allowed to show one.
TEST_F(RealModels, ChoosesThePointedNameInScenes) {
  const fs::path folder = source_dir() / "tests" / "fixtures" / "scenes";
  int pictures = 0;
  for (const auto& entry : manifest_of(folder)) {
    SCOPED_TRACE(entry.at("image").get<std::string>() + ": " + entry.at("why").get<std::string>());
    ++pictures;
    auto image = load_rgb_image(folder / entry.at("image").get<std::string>());
    ASSERT_TRUE(image) << image.error().log_text();
    const auto candidates = candidates_at_the_cursor(*engine_, *image, entry);
    if (entry.at("expect").is_null()) {
      EXPECT_TRUE(candidates.empty()) << candidates.front().username;
      continue;
    }
    ASSERT_FALSE(candidates.empty());
    EXPECT_EQ(candidates.front().username, entry.at("expect").get<std::string>());
    const auto shown = detect::entries_for_the_pointed_name(detect::lookup_names(candidates), candidates, *image);
    const bool first_may_be_shown =
        std::any_of(shown.begin(), shown.end(), [](const detect::LookupEntry& e) { return e.candidate == 0; });
    EXPECT_EQ(first_may_be_shown, entry.at("shown").get<bool>());
    // A word run together: the run under the cursor may be shown as well, the other not.
    const auto is_shown = [&](const std::string& name) {
      return std::any_of(shown.begin(), shown.end(),
                         [&](const detect::LookupEntry& e) { return candidates[e.candidate].username == name; });
    };
    if (entry.contains("also_shown")) {
      EXPECT_TRUE(is_shown(entry.at("also_shown").get<std::string>()));
    }
    if (entry.contains("not_shown")) {
      EXPECT_FALSE(is_shown(entry.at("not_shown").get<std::string>()));
    }
  }
  EXPECT_GE(pictures, 14);
}

TEST_F(RealModels, APlainBackgroundHasNoName) {
  auto lines = read_lines(*engine_, RgbImage::black(300, 100), {150, 50});
  ASSERT_TRUE(lines);
  EXPECT_TRUE(lines->empty());
  EXPECT_TRUE(names_in_region(*lines, 300, 100, {150, 50}, {}).empty());
}

}  // namespace
}  // namespace tavrin::paddle
