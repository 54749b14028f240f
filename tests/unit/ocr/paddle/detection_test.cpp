/*
 * Tests text detection step by step and then as a whole. A region is scaled and padded into a
 * tensor, the model's probability map is cut into a mask, outlines are traced in it, and each
 * outline is grown, scored and scaled back to a box in region pixels. The last tests run the chain
 * through detect_text with a fake model, including outputs it must refuse.
 */
#include "ocr/paddle/detection.h"

#include <gtest/gtest.h>

#include "fake_model.h"

namespace tavrin::paddle {
namespace {

RgbImage grey(std::uint32_t w, std::uint32_t h, std::uint8_t value = 128) {
  return {w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 3, value)};
}

// The scale agrees with 960 over the longer side, held between 1 and 4: 960 / 300 = 3.2, while 960
// / 100 is cut to 4. The scaled sides are then padded up to multiples of 32, so 400 x 160 becomes
// 416 x 160.
TEST(Detection, ScaleAndTensorShape) {
  struct Case {
    std::uint32_t w, h;
    float scale;
    std::uint32_t tensor_w, tensor_h;
  };
  const Case cases[] = {
      {300, 100, 3.2f, 960, 320}, {100, 40, 4.0f, 416, 160}, {1000, 500, 1.0f, 1024, 512},
      {960, 1, 1.0f, 960, 32},    {200, 80, 4.0f, 800, 320},
  };
  for (const auto& c : cases) {
    const DetectorInput input = detector_input(grey(c.w, c.h), DetectorConfig{});
    EXPECT_EQ(input.scale, c.scale) << c.w << "x" << c.h;
    EXPECT_EQ(input.tensor.width, c.tensor_w) << c.w << "x" << c.h;
    EXPECT_EQ(input.tensor.height, c.tensor_h) << c.w << "x" << c.h;
    EXPECT_EQ(input.tensor.values.size(), std::size_t{3} * c.tensor_w * c.tensor_h);
  }
}

TEST(Detection, PaddingIsZeroAndPixelsAreNormalised) {
  // 100 x 40 scales to 400 x 160; the last 16 columns are padding.
  const DetectorInput input = detector_input(grey(100, 40, 255), DetectorConfig{});
  const float white_red = (255.0f / 255.0f - 0.485f) / 0.229f;
  for (std::size_t c = 0; c < 3; ++c) {
    for (std::uint32_t y = 0; y < 160; y += 7) {
      // Padding is plain 0 in the tensor, not a normalised black pixel, which would be about -2.12
      // in the first channel.
      for (std::uint32_t x = 400; x < 416; ++x) ASSERT_EQ(input.tensor.at(c, y, x), 0.0f);
    }
  }
  EXPECT_FLOAT_EQ(input.tensor.at(0, 80, 200), white_red);
}

TEST(Detection, TensorChannelsFollowTheOrder) {
  const RgbImage pixel{1, 1, {10, 20, 30}};
  // A width of 2 for a one-pixel image leaves one padding column, so in the plane-by-plane layout
  // each colour value is followed by a 0.
  const auto rgb = image_to_tensor(pixel, 2, 1, symmetric_stats, ChannelOrder::Rgb);
  EXPECT_EQ(rgb.values, (std::vector<float>{(10 / 255.0f - 0.5f) / 0.5f, 0.0f, (20 / 255.0f - 0.5f) / 0.5f, 0.0f,
                                            (30 / 255.0f - 0.5f) / 0.5f, 0.0f}));
  // Only the colours swap places. The statistics stay with the tensor position, so blue, now
  // first, is normalised with the first mean and deviation.
  const auto bgr = image_to_tensor(pixel, 1, 1, imagenet_stats, ChannelOrder::Bgr);
  EXPECT_EQ(bgr.values[0], (30 / 255.0f - 0.485f) / 0.229f);
  EXPECT_EQ(bgr.values[2], (10 / 255.0f - 0.406f) / 0.225f);
}

// The map is built on a span over the caller's vector, so that vector must outlive every use of
// the map.
ProbabilityMap map_of(const std::vector<float>& values, std::uint32_t rows, std::uint32_t columns) {
  return {std::span<const float>(values), rows, columns};
}

TEST(Detection, MaskIsStrictlyAboveTheThreshold) {
  // The first value equals the threshold and must stay out; the second is barely above it and goes
  // in.
  const std::vector<float> values{0.3f, 0.30001f, 0.0f, 1.0f};
  const Mask mask = binarize(map_of(values, 2, 2), DetectorConfig{});
  EXPECT_EQ(mask.cells, (std::vector<std::uint8_t>{0, 1, 0, 1}));
}

// The width is taken from the first row, so there must be at least one row and all must be equally
// long.
Mask mask_from(const std::vector<std::string>& rows) {
  Mask mask{static_cast<std::uint32_t>(rows[0].size()), static_cast<std::uint32_t>(rows.size()), {}};
  for (const auto& row : rows) {
    for (char c : row) mask.cells.push_back(c == '#' ? 1 : 0);
  }
  return mask;
}

// Points are x, then y. Outlines come by the row and then the column of their first cell, so the
// ring at (14, 1) precedes the lower blob at (7, 4), although that lies further left.
TEST(Detection, ContoursComeInScanOrderWithoutHoles) {
  const Mask mask = mask_from({
      "..........................",
      "..##..........#######.....",
      "..##..........#.....#.....",
      "..............#.###.#.....",
      ".......###....#.###.#.....",
      ".......###....#.....#.....",
      "..............#######.....",
  });
  auto contours = outer_contours(mask);
  ASSERT_TRUE(contours);
  ASSERT_EQ(contours->size(), 3u);  // the blob inside the ring's hole is not returned
  EXPECT_EQ((*contours)[0].front(), (MaskPoint{2, 1}));
  EXPECT_EQ((*contours)[1].front(), (MaskPoint{14, 1}));
  EXPECT_EQ((*contours)[2].front(), (MaskPoint{7, 4}));
}

BoxContext context(const std::vector<float>& map, std::uint32_t rows, std::uint32_t columns, float scale,
                   std::uint32_t w, std::uint32_t h) {
  return BoxContext{map_of(map, rows, columns), scale, w, h, DetectorConfig{}};
}

// In map cells, with width 10 and height 4: area 40 and perimeter 28, the numbers used in the
// distance below.
const Contour ten_by_four{{10, 10}, {20, 10}, {20, 14}, {10, 14}};

TEST(Detection, ContourBoxExpandsAndScalesBack) {
  // d = 10 * 4 * 1.8 / 28 = 2.571: left = round(7.429 / 2) = 4, right = round(22.571 / 2) = 11,
  // top = round(7.429 / 2) = 4, bottom = round(16.571 / 2) = 8.
  const std::vector<float> map(40 * 40, 0.9f);
  auto box = contour_box(ten_by_four, context(map, 40, 40, 2.0f, 20, 20));
  // There are two layers: the outer one says that no error occurred, the inner one that the
  // outline gave a box.
  ASSERT_TRUE(box);
  ASSERT_TRUE(*box);
  EXPECT_EQ(**box, (Rect{4, 4, 7, 4}));
}

// The uncut box runs from 4 to 11 across. A region 8 wide cuts it to width 4, which stays; one 6
// wide leaves width 2, which is dropped. The score limit of 0.5 is inclusive, unlike the mask
// threshold.
TEST(Detection, ContourBoxCases) {
  struct Case {
    const char* name;
    float probability;
    std::uint32_t region_w;
    std::optional<Rect> box;
  };
  const Case cases[] = {
      {"mean 0.49 is dropped", 0.49f, 20, std::nullopt},
      {"mean 0.5 stays", 0.5f, 20, Rect{4, 4, 7, 4}},
      {"cut at the right edge", 0.9f, 8, Rect{4, 4, 4, 4}},
      {"too narrow after the cut", 0.9f, 6, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::vector<float> map(40 * 40, c.probability);
    auto box = contour_box(ten_by_four, context(map, 40, 40, 2.0f, c.region_w, 20));
    ASSERT_TRUE(box) << c.name;
    EXPECT_EQ(*box, c.box) << c.name;
  }
  // A flat contour has no area to expand.
  const std::vector<float> map(40 * 40, 0.9f);
  auto flat = contour_box({{5, 5}, {15, 5}}, context(map, 40, 40, 1.0f, 40, 40));
  ASSERT_TRUE(flat);
  EXPECT_FALSE(*flat);
}

TEST(Detection, ScoreIsTheMeanOverTheCoveredCells) {
  // Rows 1..2 and columns 1..2 (floor of the minimum, ceiling of the maximum, exclusive).
  const std::vector<float> map{0, 0, 0, 0,  //
                               0, 1, 0, 0,  //
                               0, 1, 1, 0,  //
                               0, 0, 0, 0};
  // The four covered cells hold 1, 0, 1 and 1, so the mean is 0.75. The next bounds reach past the
  // corner and overlap the map only in a cell that is 0; the last lie wholly beyond it.
  EXPECT_FLOAT_EQ(box_score(map_of(map, 4, 4), RectBounds{1.5f, 2.2f, 1.0f, 3.0f}), 0.75f);
  EXPECT_FLOAT_EQ(box_score(map_of(map, 4, 4), RectBounds{-3.0f, 1.0f, -3.0f, 1.0f}), 0.0f);
  EXPECT_FLOAT_EQ(box_score(map_of(map, 4, 4), RectBounds{5.0f, 9.0f, 0.0f, 4.0f}), 0.0f);
}

TEST(Detection, DetectTextFindsTwoWordsUpperFirst) {
  // A 300 x 100 region: the detector sees 960 x 320. Two blobs on the map.
  std::vector<float> map(320 * 960, 0.0f);
  auto fill = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
    for (std::uint32_t y = y0; y <= y1; ++y) {
      for (std::uint32_t x = x0; x <= x1; ++x) map[y * 960 + x] = 0.95f;
    }
  };
  // The lower blob is drawn first, which makes no difference to the map: the boxes must come upper
  // first.
  fill(500, 200, 700, 240);
  fill(100, 40, 400, 90);
  auto inputs = std::make_shared<std::vector<ImageTensor>>();
  // Detection alone must not run the recogniser, so that model is set to fail if it is called. The
  // shared list records the tensors that the detector receives.
  auto engine =
      testing::fake_engine(testing::fixed_output({1, 1, 320, 960}, map), testing::failing_run("unused"), {""}, inputs);
  auto boxes = detect_text(*engine, grey(300, 100));
  ASSERT_TRUE(boxes) << boxes.error().log_text();
  ASSERT_EQ(boxes->size(), 2u);
  // Upper blob: 300 x 50 map pixels, d = 300 * 50 * 1.8 / 700 = 38.57.
  EXPECT_EQ((*boxes)[0], (Rect{19, 0, 118, 40}));
  EXPECT_LT((*boxes)[0].y, (*boxes)[1].y);
  ASSERT_EQ(inputs->size(), 1u);
  EXPECT_EQ(inputs->front().shape(), (std::array<std::int64_t, 4>{1, 3, 320, 960}));
}

// 0.3 everywhere is exactly the threshold, so the mask is empty. Finding no text is a success with
// an empty list, not an error.
TEST(Detection, AFlatMapGivesNoBoxes) {
  auto engine = testing::fake_engine(testing::fixed_output({1, 1, 320, 960}, std::vector<float>(320 * 960, 0.3f)),
                                     testing::failing_run("unused"), {""});
  auto boxes = detect_text(*engine, grey(300, 100));
  ASSERT_TRUE(boxes);
  EXPECT_TRUE(boxes->empty());
}

// A failed run keeps the model's own message. An output with three dimensions, an element type of
// Other or an empty batch gets one fixed message instead, before its values are used as a map.
TEST(Detection, DetectorFailuresAreRecognitionErrors) {
  OutputTensor integers = OutputTensor::from_values({1, 1, 2, 2}, {0, 0, 0, 0});
  integers.type = ElementType::Other;
  const std::vector<std::pair<testing::FakeModel::Answer, std::string>> cases{
      {testing::failing_run("out of memory"), "out of memory"},
      {testing::fixed_output({1, 2, 2}, {0, 0, 0, 0}), "unexpected detection output"},
      {[integers](const ImageTensor&) -> Result<OutputTensor> { return integers; }, "unexpected detection output"},
      {testing::fixed_output({0, 1, 2, 2}, {}), "unexpected detection output"},
  };
  for (const auto& [answer, text] : cases) {
    auto engine = testing::fake_engine(answer, testing::failing_run("unused"), {""});
    auto boxes = detect_text(*engine, grey(30, 10));
    ASSERT_FALSE(boxes) << text;
    EXPECT_EQ(boxes.error(), AppError::recognition(text));
  }
}

}  // namespace
}  // namespace tavrin::paddle
