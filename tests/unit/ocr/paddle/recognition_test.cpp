#include "ocr/paddle/recognition.h"

#include <gtest/gtest.h>

#include "fake_model.h"

namespace tavrin::paddle {
namespace {

RgbImage grey(std::uint32_t w, std::uint32_t h) {
  return {w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 3, 90)};
}

TEST(Recognition, CropAndTargetWidth) {
  struct Case {
    Rect box;
    std::optional<CropRect> crop;
    std::uint32_t width;
  };
  const Case cases[] = {
      {{0, 0, 10, 10}, CropRect{0, 0, 12, 12}, 48},
      {{50, 40, 200, 20}, CropRect{48, 38, 252, 62}, 408},
      {{296, 90, 10, 10}, CropRect{294, 88, 300, 100}, 24},  // cut at the region's corner: 6 x 12
      {{303, 10, 10, 10}, std::nullopt, 0},
      {{-20, -20, 10, 10}, std::nullopt, 0},
  };
  const RecognizerConfig config;
  for (const auto& c : cases) {
    const auto crop = crop_rect(c.box, 300, 100, config);
    EXPECT_EQ(crop, c.crop) << c.box.x << "," << c.box.y;
    if (crop) EXPECT_EQ(target_width(crop->width(), crop->height(), config), c.width);
  }
  EXPECT_EQ(target_width(4, 40, config), 16u);  // 4.8 rounds to 5, raised to 16
  EXPECT_EQ(target_width(500, 10, config), 960u);
  EXPECT_EQ(target_width(1, 96, config), 16u);
  EXPECT_EQ(target_width(3, 32, config), 16u);
  EXPECT_EQ(target_width(50, 48, config), 50u);
}

TEST(Recognition, InputIsExactlyWideByFortyEight) {
  const auto input = recognizer_input(grey(300, 100), {50, 40, 200, 20}, RecognizerConfig{});
  ASSERT_TRUE(input);
  EXPECT_EQ(input->shape(), (std::array<std::int64_t, 4>{1, 3, 48, 408}));
  const float expected = (90 / 255.0f - 0.5f) / 0.5f;
  for (float v : input->values) ASSERT_FLOAT_EQ(v, expected);
}

// Classes: blank, a, b, space, -.
const std::vector<std::string> charset{"", "a", "b", " ", "-"};
const std::vector<bool> allowed{true, true, true, false, false};

// One row per step; every other class gets `rest`.
std::vector<float> steps_of(const std::vector<std::pair<std::uint32_t, float>>& winners, float rest = 0.01f) {
  std::vector<float> values;
  for (const auto& [k, p] : winners) {
    for (std::uint32_t c = 0; c < charset.size(); ++c) values.push_back(c == k ? p : rest);
  }
  return values;
}

DecodedText decode(const std::vector<float>& values) {
  const RecognitionMatrix matrix{values, static_cast<std::uint32_t>(values.size() / charset.size()),
                                 static_cast<std::uint32_t>(charset.size())};
  return greedy_ctc_decode(matrix, charset, allowed);
}

TEST(Recognition, GreedyCtcCases) {
  EXPECT_EQ(decode(steps_of({{1, 0.9f}, {1, 0.8f}, {0, 0.9f}, {1, 0.7f}, {2, 0.6f}, {2, 0.9f}})),
            (DecodedText{"aab", 0.9f + 0.7f + 0.6f, 3}));
  // A refused class on top: the best admitted class of that step is emitted instead.
  std::vector<float> refused = steps_of({{1, 0.9f}, {3, 0.8f}, {1, 0.9f}});
  refused[1 * 5 + 2] = 0.15f;  // 'b' is the best admitted class of step 1
  EXPECT_EQ(decode(refused), (DecodedText{"aba", 0.9f + 0.15f + 0.9f, 3}));
  // The space wins the middle step but 'a' is its best admitted class: one 'a' across
  // three steps. With the blank best admitted instead, 'a' is emitted twice.
  std::vector<float> repeated = steps_of({{1, 0.9f}, {3, 0.9f}, {1, 0.9f}});
  repeated[1 * 5 + 1] = 0.05f;
  EXPECT_EQ(decode(repeated).text, "a");
  EXPECT_EQ(decode(steps_of({{1, 0.9f}, {3, 0.9f}, {1, 0.9f}})).text, "aa");
  // A tie goes to the lower class.
  EXPECT_EQ(decode({0.1f, 0.4f, 0.4f, 0.05f, 0.05f}).text, "a");
  // Blanks only.
  EXPECT_EQ(decode(steps_of({{0, 0.9f}, {0, 0.9f}})), (DecodedText{"", 0.0f, 0}));
}

TEST(Recognition, NoAdmittedClassEmitsNothing) {
  const std::vector<float> values = steps_of({{1, 0.9f}, {2, 0.9f}});
  const RecognitionMatrix matrix{values, 2, 5};
  EXPECT_EQ(greedy_ctc_decode(matrix, charset, std::vector<bool>(5, false)).emitted, 0u);
  // A mask shorter than the classes admits only what it covers.
  EXPECT_EQ(greedy_ctc_decode(matrix, charset, std::vector<bool>{true, true}).text, "a");
}

TEST(Recognition, ConfidenceThreshold) {
  EXPECT_FALSE(is_confident_line({"ab", 0.98f, 2}, 0.5f));
  EXPECT_TRUE(is_confident_line({"ab", 1.0f, 2}, 0.5f));
  EXPECT_FALSE(is_confident_line({"", 0.0f, 0}, 0.5f));
  EXPECT_FALSE(is_confident_line({" ", 0.9f, 1}, 0.5f));
}

std::shared_ptr<OcrEngine> engine_answering(testing::FakeModel::Answer recognizer,
                                            std::shared_ptr<std::vector<ImageTensor>> inputs = nullptr) {
  return testing::fake_engine(testing::failing_run("unused"), std::move(recognizer), charset, nullptr,
                              std::move(inputs));
}

TEST(Recognition, LinesKeepTheirBoxesAndOrder) {
  auto inputs = std::make_shared<std::vector<ImageTensor>>();
  auto engine = engine_answering(testing::fixed_output({1, 3, 5}, steps_of({{1, 0.9f}, {0, 0.9f}, {2, 0.8f}})), inputs);
  const std::vector<Rect> boxes{{0, 0, 10, 10}, {400, 0, 10, 10}, {50, 40, 200, 20}};
  auto lines = recognize_text(*engine, grey(300, 100), boxes);
  ASSERT_TRUE(lines) << lines.error().log_text();
  // The middle box lies outside the region and is skipped without a run.
  EXPECT_EQ(*lines, (std::vector<OcrLine>{{"ab", boxes[0]}, {"ab", boxes[2]}}));
  ASSERT_EQ(inputs->size(), 2u);
  EXPECT_EQ((*inputs)[0].shape(), (std::array<std::int64_t, 4>{1, 3, 48, 48}));
  EXPECT_EQ((*inputs)[1].shape(), (std::array<std::int64_t, 4>{1, 3, 48, 408}));
}

TEST(Recognition, LowConfidenceLinesAreDropped) {
  const std::vector<Rect> box{{0, 0, 10, 10}};
  auto low = engine_answering(testing::fixed_output({1, 2, 5}, steps_of({{1, 0.49f}, {2, 0.49f}})));
  EXPECT_TRUE(recognize_text(*low, grey(300, 100), box)->empty());
  auto enough = engine_answering(testing::fixed_output({1, 2, 5}, steps_of({{1, 0.5f}, {2, 0.5f}})));
  EXPECT_EQ(recognize_text(*enough, grey(300, 100), box)->size(), 1u);
}

struct RunClassCount {
  const char* name;
  // The recogniser's output classes against the 5 charset entries.
  std::uint32_t classes;
  bool reads;
  friend void PrintTo(const RunClassCount& c, std::ostream* out) { *out << c.name; }
};

class ClassCountAtTheFirstRun : public ::testing::TestWithParam<RunClassCount> {};

INSTANTIATE_TEST_SUITE_P(Table, ClassCountAtTheFirstRun,
                         ::testing::Values(RunClassCount{"charset_one_line_short", 6, false},
                                           RunClassCount{"charset_one_line_long", 4, false},
                                           RunClassCount{"charset_exact", 5, true}),
                         [](const ::testing::TestParamInfo<RunClassCount>& info) {
                           return std::string(info.param.name);
                         });

TEST_P(ClassCountAtTheFirstRun, AnotherCountThanTheCharsetIsAMissingModelNamingBothFiles) {
  const std::uint32_t classes = GetParam().classes;
  // Steps a, b, a: something to read whatever the class count.
  std::vector<float> values(std::size_t{3} * classes, 0.01f);
  for (std::uint32_t step = 0; step < 3; ++step) values[step * classes + (step == 1 ? 2 : 1)] = 0.9f;
  const RecognizerFiles files{"/opt/tavrin/models/ppocr-recognition.onnx", "/opt/tavrin/models/ppocr-charset.txt"};
  const OcrEngine engine(std::make_unique<testing::FakeModel>(testing::failing_run("unused")),
                         std::make_unique<testing::FakeModel>(testing::fixed_output({1, 3, classes}, values)), charset,
                         files);
  auto lines = recognize_text(engine, grey(300, 100), {{0, 0, 10, 10}, {50, 40, 200, 20}});
  if (GetParam().reads) {
    ASSERT_TRUE(lines) << lines.error().log_text();
    EXPECT_EQ(lines->size(), 2u);
    return;
  }
  ASSERT_FALSE(lines) << "read " << lines->size() << " lines";
  EXPECT_EQ(lines.error().kind(), ErrorKind::ModelMissing);
  EXPECT_EQ(lines.error().code(), "E_MODEL");
  EXPECT_EQ(lines.error().payload().rfind(files.model.string() + ": ", 0), 0u) << lines.error().payload();
  EXPECT_NE(lines.error().payload().find(files.charset.string()), std::string::npos) << lines.error().payload();
}

TEST(Recognition, RecogniserFailuresEndTheStep) {
  OutputTensor integers = OutputTensor::from_values({1, 1, 5}, {0, 0, 0, 0, 0});
  integers.type = ElementType::Other;
  const std::vector<std::pair<testing::FakeModel::Answer, std::string>> cases{
      {testing::failing_run("bad input"), "bad input"},
      {testing::fixed_output({1, 5}, {0, 0, 0, 0, 0}), "unexpected recognition output"},
      {[integers](const ImageTensor&) -> Result<OutputTensor> { return integers; }, "unexpected recognition output"},
      {testing::fixed_output({0, 1, 5}, {}), "unexpected recognition output"},
  };
  for (const auto& [answer, text] : cases) {
    auto lines = recognize_text(*engine_answering(answer), grey(300, 100), {{0, 0, 10, 10}});
    ASSERT_FALSE(lines) << text;
    EXPECT_EQ(lines.error(), AppError::recognition(text));
  }
}

}  // namespace
}  // namespace tavrin::paddle
