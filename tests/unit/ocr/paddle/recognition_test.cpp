#include "ocr/paddle/recognition.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// The text and confidence of a decoded line, without its words.
DecodedText summary(DecodedText decoded) {
  decoded.words.clear();
  return decoded;
}

TEST(Recognition, GreedyCtcCases) {
  EXPECT_EQ(summary(decode(steps_of({{1, 0.9f}, {1, 0.8f}, {0, 0.9f}, {1, 0.7f}, {2, 0.6f}, {2, 0.9f}}))),
            (DecodedText{"aab", 0.9f + 0.7f + 0.6f, 3}));
  // A refused class on top: the best admitted class of that step is emitted instead.
  std::vector<float> refused = steps_of({{1, 0.9f}, {3, 0.8f}, {1, 0.9f}});
  refused[1 * 5 + 2] = 0.15f;  // 'b' is the best admitted class of step 1
  EXPECT_EQ(summary(decode(refused)), (DecodedText{"aba", 0.9f + 0.15f + 0.9f, 3}));
  // The space wins the middle step but 'a' is its best admitted class: one 'a' across
  // three steps. With the blank best admitted instead, 'a' is emitted twice.
  std::vector<float> repeated = steps_of({{1, 0.9f}, {3, 0.9f}, {1, 0.9f}});
  repeated[1 * 5 + 1] = 0.05f;
  EXPECT_EQ(decode(repeated).text, "a");
  EXPECT_EQ(decode(steps_of({{1, 0.9f}, {3, 0.9f}, {1, 0.9f}})).text, "aa");
  // A tie goes to the lower class.
  EXPECT_EQ(decode({0.1f, 0.4f, 0.4f, 0.05f, 0.05f}).text, "a");
  // Blanks only.
  EXPECT_EQ(summary(decode(steps_of({{0, 0.9f}, {0, 0.9f}}))), (DecodedText{"", 0.0f, 0}));
}

// Classes: blank, a, b, _, space, colon; the last two end a word.
const std::vector<std::string> word_charset{"", "a", "b", "_", " ", ":"};
const std::vector<bool> word_allowed{true, true, true, true, false, false};
const std::vector<bool> word_breaks{false, false, false, false, true, true};

// One row per step: the winner, then a second class with its probability (all else 0.01).
struct Step {
  std::uint32_t best;
  float p;
  std::uint32_t second = 0;
  float q = 0.01f;
};

DecodedText decode_words(const std::vector<Step>& steps) {
  std::vector<float> values;
  for (const Step& step : steps)
    for (std::uint32_t c = 0; c < word_charset.size(); ++c)
      values.push_back(c == step.best ? step.p : c == step.second && step.second != step.best ? step.q : 0.01f);
  const RecognitionMatrix matrix{values, static_cast<std::uint32_t>(steps.size()),
                                 static_cast<std::uint32_t>(word_charset.size())};
  return greedy_ctc_decode(matrix, word_charset, word_allowed, word_breaks);
}

std::vector<std::string> word_texts(const DecodedText& decoded) {
  std::vector<std::string> texts;
  for (const auto& word : decoded.words) texts.push_back(word.text);
  return texts;
}

TEST(Recognition, BlanksAndPunctuationEndWords) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string text;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"ColonAndBlank", {{1, 0.9f}, {5, 0.9f}, {4, 0.9f}, {2, 0.9f}}, "a: b", {"a", "b"}},
      {"BlankBetweenEqualLetters", {{1, 0.9f}, {4, 0.9f}, {1, 0.9f}}, "a a", {"a", "a"}},
      // A blank that loses to a name class ends nothing.
      {"BreakLosesToALetter", {{1, 0.9f}, {1, 0.6f, 4, 0.3f}, {2, 0.9f}}, "ab", {"ab"}},
      // A wide underscore's empty half read as a blank beside it.
      {"BlankAfterAnUnderscore", {{1, 0.9f}, {3, 0.9f}, {4, 0.9f}, {2, 0.9f}}, "a_b", {"a_b"}},
      {"BlankBeforeAnUnderscore", {{1, 0.9f}, {4, 0.9f}, {0, 0.9f}, {3, 0.9f}, {2, 0.9f}}, "a_b", {"a_b"}},
      // A thin underscore read as a blank: the underscore is still the best name class there,
      // where a blank between words leaves the CTC blank best.
      {"UnderscoreReadAsABlank", {{1, 0.9f}, {4, 0.9f, 3, 0.08f}, {2, 0.9f}}, "a_b", {"a_b"}},
      {"BlankBetweenWords", {{1, 0.9f}, {4, 0.9f, 0, 0.08f}, {2, 0.9f}}, "a b", {"a", "b"}},
      // Only a blank: a colon is never an underscore.
      {"ColonOverAnUnderscore", {{1, 0.9f}, {5, 0.9f, 3, 0.08f}, {2, 0.9f}}, "a:b", {"a", "b"}},
  };
  for (const auto& c : cases) {
    const DecodedText decoded = decode_words(c.steps);
    EXPECT_EQ(decoded.text, c.text) << c.name;
    EXPECT_EQ(word_texts(decoded), c.words) << c.name;
  }
}

TEST(Recognition, WordsKeepTheirStepsAndChoices) {
  // a a _ blank b : blank b
  const DecodedText decoded = decode_words(
      {{1, 0.9f}, {1, 0.95f, 2, 0.04f}, {3, 0.9f}, {0, 0.9f}, {2, 0.8f, 1, 0.15f}, {5, 0.9f}, {0, 0.9f}, {2, 0.9f}});
  ASSERT_EQ(decoded.words.size(), 2u);
  EXPECT_EQ(decoded.words[0].text, "a_b");
  EXPECT_EQ(decoded.words[0].first_step, 0u);
  EXPECT_EQ(decoded.words[0].last_step, 4u);
  EXPECT_EQ(decoded.words[1].first_step, 7u);
  ASSERT_EQ(decoded.words[0].choices.size(), 3u);
  // Each character's choices at its most probable step, most probable first.
  EXPECT_EQ(decoded.words[0].choices[0][0], (ClassChoice{'a', 0.95f}));
  EXPECT_EQ(decoded.words[0].choices[0][1], (ClassChoice{'b', 0.04f}));
  EXPECT_EQ(decoded.words[0].choices[2][0], (ClassChoice{'b', 0.8f}));
  EXPECT_EQ(decoded.words[0].choices[2][1], (ClassChoice{'a', 0.15f}));
  EXPECT_LE(decoded.words[0].choices[2].size(), max_char_choices);
}

TEST(Recognition, EachCharacterKeepsTheOddsOfABreakAfterIt) {
  // a, a blank losing to the CTC blank at 0.3, b, a colon: a word "ab", then nothing.
  const DecodedText decoded = decode_words({{1, 0.9f}, {0, 0.6f, 4, 0.3f}, {2, 0.9f}, {5, 0.9f}});
  ASSERT_EQ(decoded.words.size(), 1u);
  EXPECT_EQ(decoded.words[0].text, "ab");
  EXPECT_EQ(decoded.words[0].chars, (std::vector<CharReading>{{0, 0, 0.3f}, {2, 2, 0.0f}}));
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
  auto lines = recognize_text(*engine, grey(300, 100), boxes, {150, 50});
  ASSERT_TRUE(lines) << lines.error().log_text();
  // The middle box lies outside the region and is skipped without a run.
  ASSERT_EQ(lines->size(), 2u);
  EXPECT_EQ((*lines)[0].text, "ab");
  EXPECT_EQ((*lines)[0].box, boxes[0]);
  EXPECT_EQ((*lines)[1].box, boxes[2]);
  // The two runs go side by side, so in either order.
  std::vector<std::array<std::int64_t, 4>> shapes;
  for (const auto& input : *inputs) shapes.push_back(input.shape());
  std::sort(shapes.begin(), shapes.end());
  EXPECT_EQ(shapes, (std::vector<std::array<std::int64_t, 4>>{{1, 3, 48, 48}, {1, 3, 48, 408}}));
}

TEST(Recognition, WordsGetTheColumnsOfTheirSteps) {
  // A 200 x 20 box: a 204 px crop read in 51 steps of 4 px each.
  std::vector<std::pair<std::uint32_t, float>> winners(51, {0, 0.9f});
  for (std::uint32_t t = 10; t <= 14; ++t) winners[t] = {1, 0.9f};
  winners[20] = {3, 0.9f};
  winners[30] = winners[31] = {2, 0.9f};
  auto engine = engine_answering(testing::fixed_output({1, 51, 5}, steps_of(winners)));
  const Rect box{50, 40, 200, 20};
  auto lines = recognize_text(*engine, grey(300, 100), {box}, {150, 50});
  ASSERT_TRUE(lines) << lines.error().log_text();
  ASSERT_EQ(lines->size(), 1u);
  EXPECT_EQ((*lines)[0].text, "a b");
  ASSERT_EQ((*lines)[0].words.size(), 2u);
  // Half a step more on each side: steps 10-14 are columns 48 + 9.5 x 4 to 48 + 15.5 x 4.
  EXPECT_EQ((*lines)[0].words[0].box, (Rect{86, 40, 24, 20}));
  EXPECT_EQ((*lines)[0].words[1].box, (Rect{166, 40, 12, 20}));

  // Wide glyphs whose ink reaches past that, in columns 80-112: up to one step more, as far
  // as the ink goes.
  RgbImage wide = grey(300, 100);
  for (std::uint32_t y = 40; y < 60; ++y)
    for (std::uint32_t x = 80; x < 113; ++x)
      for (std::uint32_t c = 0; c < 3; ++c) wide.pixels[(std::size_t{y} * 300 + x) * 3 + c] = 230;
  auto inked = recognize_text(*engine, wide, {box}, {150, 50});
  ASSERT_TRUE(inked && inked->size() == 1 && (*inked)[0].words.size() == 2);
  EXPECT_EQ((*inked)[0].words[0].box, (Rect{82, 40, 31, 20}));
  EXPECT_EQ((*inked)[0].words[1].box, (Rect{166, 40, 12, 20}));
}

TEST(Recognition, AWordWithALikelyBreakInsideGivesItsRuns) {
  // "aba" at steps 10-14 and "bab" at steps 26-30 of a 200 x 20 box (4 px a step); between
  // them a blank that lost to the CTC blank, at `odds`, at step 20 (or, with `short_left`,
  // the first "a" dropped so that only "ba" is left of it).
  const auto read_with_break_odds = [](float odds, bool short_left = false) {
    std::vector<std::pair<std::uint32_t, float>> winners(51, {0, 0.9f});
    if (!short_left) winners[10] = {1, 0.9f};
    winners[12] = winners[26] = winners[30] = {2, 0.9f};
    winners[14] = winners[28] = {1, 0.9f};
    std::vector<float> values = steps_of(winners);
    values[20 * charset.size() + 0] = 1.0f - odds;
    values[20 * charset.size() + 3] = odds;
    auto engine = engine_answering(testing::fixed_output({1, 51, 5}, values));
    auto lines = recognize_text(*engine, grey(300, 100), {Rect{50, 40, 200, 20}}, {150, 50});
    EXPECT_TRUE(lines && lines->size() == 1 && (*lines)[0].words.size() == 1);
    return lines && !lines->empty() && !(*lines)[0].words.empty() ? (*lines)[0].words[0] : OcrWord{};
  };
  const OcrWord nearly_broken = read_with_break_odds(0.1f);
  EXPECT_EQ(nearly_broken.text, "ababab");
  ASSERT_EQ(nearly_broken.parts.size(), 2u);
  EXPECT_EQ(nearly_broken.parts[0].text, "aba");
  EXPECT_EQ(nearly_broken.parts[0].box, (Rect{86, 40, 24, 20}));
  EXPECT_EQ(nearly_broken.parts[0].choices.size(), 3u);
  EXPECT_EQ(nearly_broken.parts[1].text, "bab");
  EXPECT_EQ(nearly_broken.parts[1].box, (Rect{150, 40, 24, 20}));
  // What a name read whole gets between its letters.
  EXPECT_TRUE(read_with_break_odds(0.004f).parts.empty());
  // Two letters are no name: the gap is a wide glyph's side.
  EXPECT_TRUE(read_with_break_odds(0.1f, true).parts.empty());
}

TEST(Recognition, NeighboursInARowAreAlsoReadAsOneLine) {
  const std::vector<Rect> boxes{
      {50, 40, 60, 20},   // two parts of one text, 5 px apart,
      {115, 40, 60, 20},  //
      {111, 52, 4, 5},    // the underscore's own blob between them,
      {250, 40, 40, 20},  // a part 75 px away,
      {50, 70, 60, 20},   // and another row.
  };
  EXPECT_EQ(row_neighbour_pairs(boxes), (std::vector<BoxPair>{{0, 1}}));

  auto inputs = std::make_shared<std::vector<ImageTensor>>();
  auto engine = engine_answering(testing::fixed_output({1, 3, 5}, steps_of({{1, 0.9f}, {0, 0.9f}, {2, 0.9f}})), inputs);
  auto lines = recognize_text(*engine, grey(300, 100), boxes, {112, 50});
  ASSERT_TRUE(lines) << lines.error().log_text();
  EXPECT_EQ(inputs->size(), boxes.size() + 1);
  ASSERT_EQ(lines->size(), boxes.size() + 1);
  EXPECT_TRUE((*lines)[0].spans_two_boxes);
  EXPECT_EQ((*lines)[0].box, (Rect{50, 40, 125, 20}));
  EXPECT_FALSE((*lines)[1].spans_two_boxes);
  // A union more than a line height from the cursor is not read: no name there is pointed at.
  inputs->clear();
  auto far = recognize_text(*engine, grey(300, 100), boxes, {250, 95});
  ASSERT_TRUE(far);
  EXPECT_EQ(inputs->size(), boxes.size());

  // Read as the two parts' texts glued: a real gap, the union line is dropped. With an
  // underscore at the gap it is one name and stays.
  const auto union_reads = [](std::vector<std::pair<std::uint32_t, float>> part,
                              std::vector<std::pair<std::uint32_t, float>> whole) {
    return [part = steps_of(part), whole = steps_of(whole)](const ImageTensor& input) -> Result<OutputTensor> {
      const bool is_union = input.shape()[3] > 200;
      const auto& values = is_union ? whole : part;
      return OutputTensor::from_values({1, static_cast<std::int64_t>(values.size() / 5), 5}, values);
    };
  };
  const std::vector<Rect> pair{boxes[0], boxes[1]};
  auto glued = recognize_text(*engine_answering(union_reads({{1, 0.9f}}, {{1, 0.9f}, {0, 0.9f}, {1, 0.9f}})),
                              grey(300, 100), pair, {112, 50});
  ASSERT_TRUE(glued);
  EXPECT_EQ(glued->size(), 2u);
  auto spaced = recognize_text(*engine_answering(union_reads({{1, 0.9f}}, {{1, 0.9f}, {3, 0.9f}, {1, 0.9f}})),
                               grey(300, 100), pair, {112, 50});
  ASSERT_TRUE(spaced);
  ASSERT_EQ(spaced->size(), 3u);
  EXPECT_EQ((*spaced)[0].text, "a a");
}

TEST(Recognition, LowConfidenceLinesAreDropped) {
  const std::vector<Rect> box{{0, 0, 10, 10}};
  auto low = engine_answering(testing::fixed_output({1, 2, 5}, steps_of({{1, 0.49f}, {2, 0.49f}})));
  EXPECT_TRUE(recognize_text(*low, grey(300, 100), box, {5, 5})->empty());
  auto enough = engine_answering(testing::fixed_output({1, 2, 5}, steps_of({{1, 0.5f}, {2, 0.5f}})));
  EXPECT_EQ(recognize_text(*enough, grey(300, 100), box, {5, 5})->size(), 1u);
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
  auto lines = recognize_text(engine, grey(300, 100), {{0, 0, 10, 10}, {50, 40, 200, 20}}, {150, 50});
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
    auto lines = recognize_text(*engine_answering(answer), grey(300, 100), {{0, 0, 10, 10}}, {5, 5});
    ASSERT_FALSE(lines) << text;
    EXPECT_EQ(lines.error(), AppError::recognition(text));
  }
}

}  // namespace
}  // namespace tavrin::paddle
