/*
 * Checks where the engine loader looks for the two model files and the charset, how it fills a
 * shared cell, and which path it names when something is missing. Each test writes small files
 * into a temporary directory, then passes ocr_engine or preload_ocr_engine a cell and a set of
 * sources whose loader is a fake. The fake builds a FakeModel for a file that exists and records
 * the path, so tests can compare the returned engine, the cell's content, the recorded loads and
 * the captured log. Files and loader settings have to be in place before the call, because the
 * call reads them. The last test swaps the fake for the ONNX loader.
 */
#include "ocr/paddle/engine_loader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "fake_model.h"
#include "platform/onnx/onnx_model.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace tavrin::paddle {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Loads any file that exists (as a model that is never run) and remembers what it loaded.
class FakeLoader final : public ModelLoader {
 public:
  // Sleeps before taking the lock, so two loads at once overlap instead of queueing. The path is
  // recorded before the existence check, so loaded() counts attempts, failed ones included.
  Result<std::unique_ptr<InferenceModel>> load(const fs::path& file) const override {
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
    {
      std::lock_guard lock(mutex_);
      loaded_.push_back(file);
    }
    if (!fs::exists(file)) return fail(AppError::model_missing(file.string() + ": No such file or directory"));
    const bool is_recognizer = file.stem() == recognizer_model_stem;
    // Every run fails, yet the preload tests expect a filled cell and an empty log: an error from
    // a warm-up reading must not count as a failed load.
    testing::FakeModel::Answer answer = testing::failing_run("not a real model");
    if (!is_recognizer && on_detector_run) {
      // The lambda keeps copies of the hook and of the previous answer, so it can replace `answer`
      // and still call the old one.
      answer = [hook = on_detector_run, answer](const ImageTensor& input) {
        hook();
        return answer(input);
      };
    }
    // The recogniser gets no input list, so the size of detector_inputs counts detector runs
    // alone.
    return std::make_unique<testing::FakeModel>(std::move(answer), is_recognizer ? nullptr : detector_inputs,
                                                is_recognizer ? recognizer_output_shape : std::vector<std::int64_t>{});
  }
  std::string_view file_extension() const override { return ".onnx"; }

  // Returns a copy made under the lock, so the caller can go through it while other threads load.
  std::vector<fs::path> loaded() const {
    std::lock_guard lock(mutex_);
    return loaded_;
  }

  // This setting and the ones below are read without the lock, so set them before a thread starts
  // loading.
  std::chrono::milliseconds delay{0};
  // What the recogniser file declares about its output.
  std::vector<std::int64_t> recognizer_output_shape;
  // Where the detector keeps the inputs it is run with.
  std::shared_ptr<std::vector<ImageTensor>> detector_inputs;
  // Called at the start of every detector run.
  std::function<void()> on_detector_run;

 private:
  // Mutable because load() is const but still has to record, possibly from several threads.
  mutable std::mutex mutex_;
  mutable std::vector<fs::path> loaded_;
};

class FailingResources final : public platform::Resources {
 public:
  Result<fs::path> resolve(std::string_view) const override { return fail(AppError::runtime("no resource folder")); }
};

// Replaces a file that is already there, which lets a test call write_model_files first and then
// swap in another charset. Binary mode keeps each "\n" a single byte on every platform.
void write(const fs::path& file, std::string_view content) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

void write_model_files(const fs::path& folder) {
  write(folder / "ppocr-detection.onnx", "det");
  write(folder / "ppocr-recognition.onnx", "rec");
  write(folder / "ppocr-charset.txt", "a\nb\n_\n@");
}

// GoogleTest builds a new fixture for each test, so the cell starts empty and nothing has been
// loaded. `root` must stay declared before `resources`, which is initialised from its path.
class EngineLoader : public ::testing::Test {
 protected:
  testing::TempDir root;
  fs::path resource_models() const { return root.path() / "app" / "models"; }
  fs::path development_models() const { return root.path() / "source" / "models"; }
  platform::FixedResources resources{root.path() / "app"};
  FakeLoader loader;
  LazyCell<OcrEngine> cell;
  ModelSources sources() const { return {resources, std::nullopt, loader}; }
};

TEST_F(EngineLoader, LoadsAllThreeFilesFromTheResourceFolder) {
  write_model_files(resource_models());
  auto engine = ocr_engine(cell, sources());
  ASSERT_TRUE(engine) << engine.error().log_text();
  EXPECT_EQ((*engine)->charset(), (std::vector<std::string>{"", "a", "b", "_", "@", " "}));
  // Runs parallel to the charset above: of the six classes only the space at the end is refused.
  EXPECT_EQ((*engine)->allowed(), (std::vector<bool>{true, true, true, true, true, false}));
  // The order matters here: detector first, then recogniser. The charset does not go through the
  // model loader.
  EXPECT_EQ(loader.loaded(), (std::vector<fs::path>{resource_models() / "ppocr-detection.onnx",
                                                    resource_models() / "ppocr-recognition.onnx"}));
  EXPECT_EQ(cell.peek(), *engine);
  // Filled: no second load.
  auto again = ocr_engine(cell, sources());
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *engine);
  EXPECT_EQ(loader.loaded().size(), 2u);
}

// The runtime's first runs are slow: the preload pays for them, not the first capture.
TEST_F(EngineLoader, ThePreloadRunsTheDetectorBeforeAnyCapture) {
  write_model_files(resource_models());
  auto detector_inputs = std::make_shared<std::vector<ImageTensor>>();
  loader.detector_inputs = detector_inputs;
  testing::LogCapture log;
  preload_ocr_engine(cell, sources());
  ASSERT_NE(cell.peek(), nullptr);
  EXPECT_EQ(detector_inputs->size(), static_cast<std::size_t>(warm_up_readings));
  EXPECT_TRUE(log.lines().empty());
}

// A capture that comes while the preload warms the engine up waits for the warm-up
// instead of reading beside it.
TEST_F(EngineLoader, ACaptureDuringTheWarmUpGetsTheEngineOnceItIsWarm) {
  write_model_files(resource_models());
  auto detector_inputs = std::make_shared<std::vector<ImageTensor>>();
  loader.detector_inputs = detector_inputs;
  std::mutex mutex;
  std::condition_variable changed;
  bool warming = false;
  bool released = false;
  // Holds the first detector run until the test sets `released`; later runs pass straight through
  // because the flag stays true.
  loader.on_detector_run = [&] {
    std::unique_lock lock(mutex);
    warming = true;
    changed.notify_all();
    changed.wait(lock, [&] { return released; });
  };
  testing::LogCapture log;
  std::thread preload([&] { preload_ocr_engine(cell, sources()); });
  {
    std::unique_lock lock(mutex);
    // Makes sure the preload is inside a detector run before the capture starts. The predicate
    // also covers a notification sent before this wait began.
    ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return warming; }));
  }
  std::atomic<bool> got_engine = false;
  std::shared_ptr<OcrEngine> captured;
  std::thread capture([&] {
    auto engine = ocr_engine(cell, sources());
    // Stored before the flag is set and read by the test only after the join, so the pointer needs
    // no lock.
    if (engine) captured = *engine;
    got_engine = true;
  });
  // Gives the capture time to return too early. A slow machine can only make the check below pass,
  // not fail it wrongly.
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(got_engine) << "the capture got the engine while it was being warmed up";
  {
    // Set under the mutex so that the change cannot fall between the hook's check of the flag and
    // its sleep, where the wake-up would be lost.
    std::lock_guard lock(mutex);
    released = true;
  }
  changed.notify_all();
  preload.join();
  capture.join();
  ASSERT_TRUE(got_engine);
  EXPECT_EQ(captured, cell.peek());
  // The exact count shows that the capture added no detector run of its own, and the two loads
  // below that it did not load a second engine.
  EXPECT_EQ(detector_inputs->size(), static_cast<std::size_t>(warm_up_readings));
  EXPECT_EQ(loader.loaded().size(), 2u);
}

TEST_F(EngineLoader, MissingDetectorNamesTheResourceModelsFolder) {
  testing::LogCapture log;
  preload_ocr_engine(cell, sources());
  auto engine = ocr_engine(cell, sources());
  ASSERT_FALSE(engine);
  // With no detector found the error names the folder; the later tests, where a single file is
  // missing or bad, expect that file's path.
  EXPECT_EQ(engine.error(), AppError::model_missing(resource_models().string()));
  EXPECT_EQ(engine.error().log_text(), "model file missing: " + resource_models().string());
  EXPECT_EQ(cell.peek(), nullptr);
  // The missing detector is noticed before the model loader is asked for anything.
  EXPECT_TRUE(loader.loaded().empty());
  EXPECT_EQ(log.messages(), (std::vector<std::string>{
                                "recognizer warmup failed: model file missing: " + resource_models().string(),
                                "The name reader couldn't load: model file missing: " + resource_models().string()}));
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_NE(log.lines()[0].find("\tERROR\tjix_lumiro_lib\t"), std::string::npos);
  EXPECT_NE(log.lines()[1].find("\tWARN\tnotice\t"), std::string::npos);
}

TEST_F(EngineLoader, DevelopmentFolderIsUsedOnlyWhenItHasTheDetector) {
  write_model_files(development_models());
  const ModelSources with_fallback{resources, development_models(), loader};
  auto engine = ocr_engine(cell, with_fallback);
  ASSERT_TRUE(engine) << engine.error().log_text();
  EXPECT_EQ(loader.loaded().front(), development_models() / "ppocr-detection.onnx");

  // The resource folder wins as soon as it has the detector, even without the others.
  LazyCell<OcrEngine> other;
  write(resource_models() / "ppocr-detection.onnx", "det");
  // Needs a cell of its own: `cell` is already filled and would hand back its engine without
  // looking at the folders.
  auto partial = ocr_engine(other, with_fallback);
  ASSERT_FALSE(partial);
  EXPECT_EQ(partial.error().kind(), ErrorKind::ModelMissing);
  // rfind(prefix, 0) == 0 means "starts with". The charset and the recogniser are both absent here
  // and the charset is the one reported. Neither is taken from the development folder, so the
  // folder is chosen as a whole.
  EXPECT_EQ(partial.error().payload().rfind((resource_models() / "ppocr-charset.txt").string() + ": ", 0), 0u);
}

TEST_F(EngineLoader, EachMissingFileIsNamedAndALaterCallLoads) {
  for (const char* missing : {"ppocr-recognition.onnx", "ppocr-charset.txt"}) {
    // Also puts back the file that the previous round removed, so exactly one is missing each
    // time.
    write_model_files(resource_models());
    fs::remove(resource_models() / missing);
    auto engine = ocr_engine(cell, sources());
    ASSERT_FALSE(engine) << missing;
    EXPECT_EQ(engine.error().kind(), ErrorKind::ModelMissing);
    EXPECT_EQ(engine.error().payload().rfind((resource_models() / missing).string() + ": ", 0), 0u)
        << engine.error().payload();
    // A failure must leave the cell empty, or the last call of this test could not load.
    EXPECT_EQ(cell.peek(), nullptr);
  }
  write_model_files(resource_models());
  auto engine = ocr_engine(cell, sources());
  ASSERT_TRUE(engine) << engine.error().log_text();
  EXPECT_NE(cell.peek(), nullptr);
}

TEST_F(EngineLoader, CharsetMustBeUtf8) {
  write_model_files(resource_models());
  // The byte 0xff cannot occur anywhere in UTF-8.
  write(resource_models() / "ppocr-charset.txt", "a\n\xff\n");
  auto engine = ocr_engine(cell, sources());
  ASSERT_FALSE(engine);
  EXPECT_EQ(engine.error().payload().rfind((resource_models() / "ppocr-charset.txt").string() + ": ", 0), 0u);
}

TEST_F(EngineLoader, UnresolvableResourceFolder) {
  const FailingResources nowhere;
  auto engine = ocr_engine(cell, {nowhere, std::nullopt, loader});
  ASSERT_FALSE(engine);
  // The text of the resolve error becomes the payload of the model-missing error.
  EXPECT_EQ(engine.error(), AppError::model_missing("no resource folder"));
}

TEST_F(EngineLoader, TwoCapturesRacingAnEmptyCellLoadOnce) {
  write_model_files(resource_models());
  // Stretches each load so that the second thread most likely arrives while the first is still
  // loading.
  loader.delay = std::chrono::milliseconds(30);
  std::shared_ptr<OcrEngine> first;
  std::shared_ptr<OcrEngine> second;
  // A failed load becomes a null pointer, which the assertion after the joins catches.
  std::thread a([&] { first = ocr_engine(cell, sources()).value_or(nullptr); });
  std::thread b([&] { second = ocr_engine(cell, sources()).value_or(nullptr); });
  a.join();
  b.join();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(loader.loaded().size(), 2u);  // one detector and one recogniser
}

struct ClassCountCase {
  const char* name;
  const char* charset;
  // The recogniser's output as its file declares it: -1 where only a run tells.
  std::vector<std::int64_t> declared;
  bool loads;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
  // raw bytes.
  friend void PrintTo(const ClassCountCase& c, std::ostream* out) { *out << c.name; }
};

class RecognizerClassCount : public EngineLoader, public ::testing::WithParamInterface<ClassCountCase> {};

// "a", "b", "_", "@" with the blank and the space make 6 classes.
INSTANTIATE_TEST_SUITE_P(
    Table, RecognizerClassCount,
    ::testing::Values(ClassCountCase{"charset_one_line_short", "a\nb\n_", {-1, -1, 6}, false},
                      ClassCountCase{"charset_one_line_long", "a\nb\n_\n@\nc\n", {-1, -1, 6}, false},
                      ClassCountCase{"charset_exact", "a\nb\n_\n@", {-1, -1, 6}, true},
                      // Known only at the first run: that run checks it.
                      ClassCountCase{"class_count_left_to_the_run", "a\nb\n_", {-1, -1, -1}, true}),
    [](const ::testing::TestParamInfo<ClassCountCase>& info) { return std::string(info.param.name); });

// Three charset lines with the blank and the space give 5 classes against a declared 6, and five
// lines give 7, so both are refused. The same three lines load when the declared count is -1.
TEST_P(RecognizerClassCount, ADeclaredCountThatDoesNotFitIsAMissingModelNamingBothFiles) {
  write_model_files(resource_models());
  write(resource_models() / "ppocr-charset.txt", GetParam().charset);
  loader.recognizer_output_shape = GetParam().declared;
  testing::LogCapture log;
  preload_ocr_engine(cell, sources());
  if (GetParam().loads) {
    EXPECT_NE(cell.peek(), nullptr);
    EXPECT_TRUE(log.lines().empty());
    return;
  }
  EXPECT_EQ(cell.peek(), nullptr);
  // The preload only logs its error, so a second attempt on the unchanged files fetches it for
  // comparison.
  auto engine = ocr_engine(cell, sources());
  ASSERT_FALSE(engine);
  EXPECT_EQ(engine.error().kind(), ErrorKind::ModelMissing);
  EXPECT_EQ(engine.error().code(), "E_MODEL");
  const std::string& payload = engine.error().payload();
  EXPECT_EQ(payload.rfind((resource_models() / "ppocr-recognition.onnx").string() + ": ", 0), 0u) << payload;
  EXPECT_NE(payload.find((resource_models() / "ppocr-charset.txt").string()), std::string::npos) << payload;
  EXPECT_EQ(cell.peek(), nullptr);
  // The preload said so once, with the whole text.
  ASSERT_EQ(log.messages().size(), 2u);
  EXPECT_EQ(log.messages()[0], "recognizer warmup failed: " + engine.error().log_text());
}

TEST(OnnxEngineLoader, AFileThatIsNoModelIsModelMissingWithItsPath) {
  testing::TempDir root;
  write_model_files(root.path() / "models");
  const platform::FixedResources resources(root.path());
  const platform::onnx::OnnxModelLoader loader;
  // Calls the loading step directly, without a cell. The detector file holds just "det", which the
  // ONNX loader has to refuse.
  auto engine = load_ocr_engine({resources, std::nullopt, loader});
  ASSERT_FALSE(engine);
  EXPECT_EQ(engine.error().kind(), ErrorKind::ModelMissing);
  const std::string prefix = (root.path() / "models" / "ppocr-detection.onnx").string() + ": ";
  EXPECT_EQ(engine.error().payload().rfind(prefix, 0), 0u);
  // What follows the path is the runtime's own wording, so the test only asks that there is some.
  EXPECT_GT(engine.error().payload().size(), prefix.size());
}

}  // namespace
}  // namespace tavrin::paddle
