// The recognition pass on the real models and rendered fixtures, with the screen and
// the platform's hosts faked.

#include "pipeline/recognition_pass.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "detect/lookup_client.h"
#include "ocr/paddle/image_file.h"
#include "pipeline/capture_context.h"
#include "pipeline/capture_job.h"
#include "platform/fake/fake_screen_source.h"
#include "platform/fake/recording_event_emitter.h"
#include "platform/onnx/onnx_model.h"
#include "support/fake_capture_desktop.h"
#include "support/log_capture.h"
#include "support/scripted_https_client.h"
#include "support/temp_dir.h"
#include "unit/ocr/paddle/fake_model.h"

namespace tavrin::pipeline {
namespace {

namespace fs = std::filesystem;
using testing::ok;

// Models and fixtures are found relative to this folder. Without the variable, the tests must be
// started from the source root.
fs::path source_dir() {
  const char* dir = std::getenv("TAVRIN_SOURCE_DIR");
  return dir ? fs::path(dir) : fs::current_path();
}

// Adds an opaque alpha byte to every pixel, as the fake screen is fed RGBA. The input length must
// be a multiple of 3: a 300 x 100 picture goes from 90000 to 120000 bytes.
std::vector<std::uint8_t> rgba_of(const RgbImage& image) {
  std::vector<std::uint8_t> rgba;
  rgba.reserve(image.pixels.size() / 3 * 4);
  for (std::size_t i = 0; i < image.pixels.size(); i += 3) {
    rgba.insert(rgba.end(), {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2], 255});
  }
  return rgba;
}

// Each role gets a host of its own, so a scripted answer reaches just the service it is meant for.
// The .test domain is reserved and belongs to no real site.
detect::LookupHosts test_hosts() {
  detect::LookupHosts hosts;
  hosts.mirror_users = "https://mirror.test";
  hosts.platform_users = "https://platform.test";
  hosts.mirror_thumbnails = "https://mirror-thumbs.test";
  hosts.platform_thumbnails = "https://platform-thumbs.test";
  return hosts;
}

// Must begin with the mirror_users host above, or an answer scripted for it would not meet the
// request.
constexpr const char* mirror_batch = "https://mirror.test/v1/usernames/users";

// A 300 x 100 display at (1000, 200) showing one fixture picture.
struct PassFixture : ::testing::Test {
  platform::fake::FakeScreenSource screen;
  platform::FixedResources resources{source_dir()};
  platform::onnx::OnnxModelLoader loader{{2}};
  AppState state{default_settings(), default_keybinds()};
  std::shared_ptr<testing::ScriptedHttpsClient> http = std::make_shared<testing::ScriptedHttpsClient>();
  // Counts calls of the factory below, which tells a reused client from one that was built again.
  int clients_built = 0;
  // Declared last because it is built from the screen, resources and loader above, and members are
  // initialised in declaration order. The factory captures this, so it must not be called once the
  // fixture is gone.
  RecognitionSources sources{
      screen, {resources, std::nullopt, loader}, [this]() -> Result<std::shared_ptr<LookupClient>> {
        ++clients_built;
        return std::make_shared<LookupClient>(http, test_hosts());
      }};

  // Call this before a capture. The display takes its size from the picture, so the cursor at
  // (1150, 252) used by the tests falls on picture pixel (150, 52), near the middle of a 300 x 100
  // fixture. A failed ASSERT leaves only this helper, not the calling test.
  void show(const std::string& fixture) {
    auto image = paddle::load_rgb_image(source_dir() / "tests" / "fixtures" / "ocr" / fixture);
    ASSERT_TRUE(image) << image.error().log_text();
    screen.add_display(DisplayInfo{7, Rect{1000, 200, image->width, image->height}, 1.0f, true}, rgba_of(*image));
  }
  // Changes a copy and stores it back, so the other settings keep their values.
  void verify(bool on) {
    Settings settings = state.settings();
    settings.behaviour.verify_with_roblox = on;
    state.set_settings(settings);
  }
};

// Both faults are present in the first call: no display has been added and the model folder is
// empty. The display error must come out, so the region is settled before a model problem is
// reported. Once a display exists, the same sources give the model error.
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

// Verification is left at its default, under which the network test below does send requests. The
// zero here therefore comes from having no candidate to look up.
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
  ASSERT_TRUE(result) << result.error().log_text();
  EXPECT_EQ(result->candidate.username, "Maverick_23");
  EXPECT_FALSE(result->user);
  // The region is in desktop coordinates, not relative to the display, and here it covers the
  // whole display.
  EXPECT_EQ(result->region, (Rect{1000, 200, 300, 100}));
  // With verification off the client is not even built, which is a stronger check than no request
  // being sent.
  EXPECT_EQ(clients_built, 0);
  EXPECT_EQ(http->sent_count(), 0u);
}

// No answer is scripted, so the lookup finds nobody. The capture must still succeed with the name
// as it was read.
TEST_F(PassFixture, NetworkDownStillGivesTheResultWithoutAPlayer) {
  show("dejavu-18-light.png");
  auto result = recognize_at_cursor(sources, state, 1150, 252);
  ASSERT_TRUE(result) << result.error().log_text();
  EXPECT_EQ(result->candidate.username, "Maverick_23");
  EXPECT_FALSE(result->user);
  EXPECT_GE(http->sent_count(), 2u);  // mirror, then platform
  // The client is built once and kept for the next capture; that capture's own result is
  // the one checked above.
  (void)recognize_at_cursor(sources, state, 1150, 252);
  EXPECT_EQ(clients_built, 1);
}

// A failed build must neither fail the capture nor be remembered. Two captures call the factory
// twice, where a working client is built once and kept.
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
  // The answer repeats the requested name in lower case, while the picture reads "Maverick_23", so
  // the two must be matched despite the difference in case. Only the mirror is scripted.
  http->script(mirror_batch, {ok(R"({"data":[{"requestedUsername":"maverick_23","id":77,"name":"MAVERICK_23"}]})")});
  auto result = recognize_at_cursor(sources, state, 1150, 252);
  ASSERT_TRUE(result) << result.error().log_text();
  // The account's own spelling replaces the username, and raw keeps what was read from the
  // picture.
  EXPECT_EQ(result->candidate.username, "MAVERICK_23");
  EXPECT_EQ(result->candidate.raw, "Maverick_23");
  ASSERT_TRUE(result->user);
  EXPECT_EQ(result->user->id, 77u);
  // The read spelling names the same account as the chosen one, so listing it as an alternate
  // would offer that player twice.
  for (const Candidate& alternate : result->alternates) EXPECT_NE(alternate.username, "Maverick_23");
  EXPECT_LE(result->alternates.size(), 4u);
}

// A detector that finds one line across the middle of any picture.
Result<paddle::OutputTensor> middle_line(const paddle::ImageTensor& input) {
  // One score per input pixel, all starting as background. Widening before the multiplication
  // keeps the product out of 32-bit arithmetic.
  std::vector<float> map(std::size_t{input.width} * input.height, 0.0f);
  // Marks the middle third of the rows and the middle half of the columns. For an input of 960 x
  // 544 that is rows 181 to 361 and columns 240 to 719.
  for (std::uint32_t y = input.height / 3; y < input.height * 2 / 3; ++y) {
    for (std::uint32_t x = input.width / 4; x < input.width * 3 / 4; ++x) map[std::size_t{y} * input.width + x] = 0.9f;
  }
  return paddle::OutputTensor::from_values({1, 1, input.height, input.width}, std::move(map));
}

// Fakes for the model files: the detector above and a recogniser that reads "aba" in
// `classes` classes, a count its file leaves to the run. Counts the recognisers loaded.
class FakeModelLoader final : public paddle::ModelLoader {
 public:
  // Needs at least 3 classes, since the fake output peaks at classes 1 and 2.
  explicit FakeModelLoader(std::uint32_t classes) : classes_(classes) {}

  // The file name alone picks the fake and the content is never read, so the tests can write
  // placeholder text as models. Any stem other than the detector's counts as a recogniser.
  Result<std::unique_ptr<paddle::InferenceModel>> load(const fs::path& file) const override {
    if (file.stem() == paddle::detector_model_stem) return std::make_unique<testing::FakeModel>(middle_line);
    ++recognizers_loaded;
    std::vector<float> steps(std::size_t{3} * classes_, 0.01f);
    // Class 0 is the blank, so class 1 is the first charset line and class 2 the second. The peaks
    // 1, 2, 1 spell "aba", and as no neighbours are equal, no blank is needed between them. With 7
    // classes the peaks sit at indices 1, 9 and 15.
    for (std::uint32_t step = 0; step < 3; ++step) steps[step * classes_ + (step == 1 ? 2 : 1)] = 0.9f;
    // The declared shape is -1 in every dimension, so loading has no class count to compare with
    // the charset. A mismatch can show only when the output of a run arrives.
    return std::make_unique<testing::FakeModel>(testing::fixed_output({1, 3, classes_}, std::move(steps)), nullptr,
                                                std::vector<std::int64_t>{-1, -1, -1});
  }
  std::string_view file_extension() const override { return ".onnx"; }

  // Mutable because load is const, and atomic so that a load on another thread is counted without
  // a data race.
  mutable std::atomic<int> recognizers_loaded{0};

 private:
  std::uint32_t classes_;
};

// Creates the parent folders first, as opening the stream would not. Binary mode keeps each line
// break a single byte on every platform.
void write_file(const fs::path& file, std::string_view content) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

// Counts lines, not hits: a line that contains the part twice still adds one.
std::size_t lines_containing(const testing::LogCapture& log, std::string_view part) {
  std::size_t n = 0;
  for (const std::string& line : log.lines()) n += line.find(part) != std::string::npos;
  return n;
}

// The charset has 4 lines, which with the blank and the space make 6 classes, while the fake
// recogniser puts out 7. Loading succeeds and the first run uncovers the mismatch. Each capture
// must then end in the missing-model error, write one log line for it, and drop the engine.
TEST(BrokenRecognizer, FoundAtItsFirstRunItFailsEveryCaptureAsAMissingModelLoggedOnceEach) {
  testing::TempDir root;
  const fs::path models = root.path() / "models";
  write_file(models / "ppocr-detection.onnx", "det");
  write_file(models / "ppocr-recognition.onnx", "rec");
  write_file(models / "ppocr-charset.txt", "a\nb\n_\n@");  // 6 classes with the blank and the space
  const FakeModelLoader loader(7);                         // the charset is one line short
  const platform::FixedResources resources(root.path());
  platform::fake::FakeScreenSource screen;
  screen.add_display(DisplayInfo{1, Rect{0, 0, 1920, 1080}, 1.0f, true});
  const RecognitionSources sources{screen, {resources, std::nullopt, loader}, nullptr};

  AppState state{default_settings(), default_keybinds()};
  testing::FakeCaptureDesktop shell;
  runtime::BlockingPool pool;
  const platform::FixedFolders folders(root.path() / "roaming", root.path() / "local");
  platform::fake::RecordingEventEmitter events;
  History history(folders, events);
  RecognitionPass recognition(sources, state);
  // Everything handed to the context is declared before it, so it is destroyed after the context.
  CaptureContext context(state, shell.desktop(), pool, recognition, history);
  // One log spans both captures, so the counts below add up: one line after the first, two after
  // the second.
  testing::LogCapture log;
  const std::string failure =
      "username capture failed: model file missing: " + (models / "ppocr-recognition.onnx").string();
  for (std::uint64_t ticket = 1; ticket <= 2; ++ticket) {
    SCOPED_TRACE(ticket);
    context.flags.ticket = ticket;
    capture_job(context, CaptureRequest{812, 440, ticket});
    // Read straight after the call, so the job must have published its final state by the time it
    // returns.
    const std::vector<OverlayState> states = shell.states();
    const auto* error = std::get_if<OverlayError>(&states.back());
    ASSERT_NE(error, nullptr);
    // The expected text is built from an empty path, so the message shown to the user must not
    // depend on the file. The path belongs in the log line checked next.
    EXPECT_EQ(error->message, AppError::model_missing("").user_message());
    EXPECT_EQ(lines_containing(log, failure), ticket);
    EXPECT_EQ(lines_containing(log, (models / "ppocr-charset.txt").string()), ticket);
    // Not kept: the next capture loads the files again.
    EXPECT_EQ(state.ocr_engine.peek(), nullptr);
    // Goes up by one per capture. The detector is loaded through the same fake but not counted.
    EXPECT_EQ(loader.recognizers_loaded.load(), static_cast<int>(ticket));
  }
}

// The counterpart to the test above: the same files and fakes with 6 classes, which fits the
// charset. It shows that the failure there comes from the class count and not from the fakes, and
// that a working engine stays in the state.
TEST(BrokenRecognizer, AFittingRecognizerFromTheSameFakesReadsAndIsKept) {
  testing::TempDir root;
  write_file(root.path() / "models" / "ppocr-detection.onnx", "det");
  write_file(root.path() / "models" / "ppocr-recognition.onnx", "rec");
  write_file(root.path() / "models" / "ppocr-charset.txt", "a\nb\n_\n@");
  const FakeModelLoader loader(6);
  const platform::FixedResources resources(root.path());
  platform::fake::FakeScreenSource screen;
  screen.add_display(DisplayInfo{1, Rect{0, 0, 1920, 1080}, 1.0f, true});
  // No client factory is given, and the pass must still return its candidate.
  const RecognitionSources sources{screen, {resources, std::nullopt, loader}, nullptr};
  AppState state{default_settings(), default_keybinds()};
  auto result = recognize_at_cursor(sources, state, 812, 440);
  ASSERT_TRUE(result) << result.error().log_text();
  EXPECT_EQ(result->candidate.username, "aba");
  EXPECT_NE(state.ocr_engine.peek(), nullptr);
}

struct RealCharsetCase {
  const char* name;
  // Lines dropped from (negative) or added to the shipped charset.
  int extra_lines;
  friend void PrintTo(const RealCharsetCase& c, std::ostream* out) { *out << c.name; }
};

class RealRecognizerAgainstCharset : public ::testing::TestWithParam<RealCharsetCase> {};

// The case names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, RealRecognizerAgainstCharset,
                         ::testing::Values(RealCharsetCase{"charset_one_line_short", -1},
                                           RealCharsetCase{"charset_one_line_long", 1},
                                           RealCharsetCase{"charset_exact", 0}),
                         [](const ::testing::TestParamInfo<RealCharsetCase>& info) {
                           return std::string(info.param.name);
                         });

// Unlike the fake, the real recogniser declares its class count, so a charset that is one line off
// must be refused at load, before any picture is read.
TEST_P(RealRecognizerAgainstCharset, TheLoadChecksTheClassCountTheModelDeclares) {
  const fs::path shipped = source_dir() / "models";
  testing::TempDir root;
  const fs::path models = root.path() / "models";
  fs::create_directories(models);
  // The models are used unchanged, so links are enough. The charset is written as a file of its
  // own because its content varies by case.
  fs::create_symlink(shipped / "ppocr-detection.onnx", models / "ppocr-detection.onnx");
  fs::create_symlink(shipped / "ppocr-recognition.onnx", models / "ppocr-recognition.onnx");
  std::ifstream in(shipped / "ppocr-charset.txt", std::ios::binary);
  std::string charset((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Stops here if the shipped charset could not be read, since the edits below would then test
  // nothing useful.
  ASSERT_FALSE(charset.empty());
  // Cuts from the last line break to the end, so "a\nb\nc" becomes "a\nb". Both edits count on the
  // file not ending in a line break, as the final line would otherwise not be the one dropped or
  // followed.
  if (GetParam().extra_lines < 0) charset.erase(charset.rfind('\n'));
  if (GetParam().extra_lines > 0) charset += "\nextra";
  write_file(models / "ppocr-charset.txt", charset);

  const platform::FixedResources resources(root.path());
  const platform::onnx::OnnxModelLoader loader{{1}};
  auto engine = paddle::load_ocr_engine({resources, std::nullopt, loader});
  // The exact charset only has to load. The checks after this branch are for the two refused
  // cases.
  if (GetParam().extra_lines == 0) {
    ASSERT_TRUE(engine) << engine.error().log_text();
    return;
  }
  ASSERT_FALSE(engine);
  EXPECT_EQ(engine.error().kind(), ErrorKind::ModelMissing);
  EXPECT_EQ(engine.error().code(), "E_MODEL");
  // Searching backwards from position 0 can match only at the start, so this asks whether the
  // payload begins with the recogniser's path.
  EXPECT_EQ(engine.error().payload().rfind((models / "ppocr-recognition.onnx").string() + ": ", 0), 0u)
      << engine.error().payload();
  // The charset must be named too, because a mismatch alone does not tell which of the two files
  // is the wrong one.
  EXPECT_NE(engine.error().payload().find((models / "ppocr-charset.txt").string()), std::string::npos);
}

}  // namespace
}  // namespace tavrin::pipeline
