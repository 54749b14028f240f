/*
 * Turns a region picture into text boxes in that picture's own pixels. detect_text has the picture
 * enlarged and padded, runs the detector, then thresholds its map and turns each blob's border
 * into a scored, grown box. The scale applied to the picture travels on in BoxContext, because
 * contour_box divides by it to get back to region pixels. The map is only a view of the output's
 * values, so the output has to stay alive until the boxes are made. A step that fails ends the run
 * with its error.
 */
#include "ocr/paddle/detection.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ocr/paddle/resize.h"
#include "ocr/paddle/rounding.h"

namespace tavrin::paddle {
namespace {

std::uint32_t round_up(std::uint32_t value, std::uint32_t multiple) {
  // A multiple of 0 means no padding and would otherwise divide by zero. The sum is 64-bit so it
  // cannot wrap; 737 with multiple 32 gives 768 / 32 = 24, so 768.
  if (multiple == 0) return value;
  return static_cast<std::uint32_t>((std::uint64_t{value} + multiple - 1) / multiple * multiple);
}

// floor/ceil of a map coordinate, kept inside [0, limit].
std::uint32_t index_clamped(double value, std::uint32_t limit) {
  // NaN and out-of-range values are settled before the cast, which is undefined for them.
  if (std::isnan(value) || value <= 0.0) return 0;
  if (value >= static_cast<double>(limit)) return limit;
  return static_cast<std::uint32_t>(value);
}

AppError unexpected_output() { return AppError::recognition("unexpected detection output"); }

}  // namespace

float detection_scale(std::uint32_t width, std::uint32_t height, const DetectorConfig& config) {
  const float long_side = static_cast<float>(std::max(width, height));
  // With max_side 960, a long side of 640 gives 1.5, while 1920 gives 0.5 and is raised to 1. The
  // max_upscale cap is applied last, so it wins.
  return std::min(config.max_upscale, std::max(1.0f, static_cast<float>(config.max_side) / long_side));
}

DetectorInput detector_input(const RgbImage& region, const DetectorConfig& config) {
  return detector_input(region, config, detection_scale(region.width, region.height, config));
}

DetectorInput detector_input(const RgbImage& region, const DetectorConfig& config, float scale) {
  RgbImage scaled;
  // Points at the caller's picture unless it is enlarged, which saves a copy; `scaled` is declared
  // outside the branch so the pointer stays valid.
  const RgbImage* image = &region;
  if (scale > 1.0f) {
    scaled = resize_catmull_rom(region, round_to_u32(static_cast<float>(region.width) * scale),
                                round_to_u32(static_cast<float>(region.height) * scale));
    image = &scaled;
  }
  const ChannelOrder order = config.swap_channels ? ChannelOrder::Bgr : ChannelOrder::Rgb;
  return {scale, image_to_tensor(*image, round_up(image->width, config.multiple),
                                 round_up(image->height, config.multiple), imagenet_stats, order)};
}

Result<ProbabilityMap> detection_map(const OutputTensor& output) {
  if (output.type != ElementType::Float32 || output.shape.size() != 4) return fail(unexpected_output());
  const auto& shape = output.shape;
  if (std::any_of(shape.begin(), shape.end(),
                  [](std::int64_t d) { return d < 0 || d > std::numeric_limits<std::uint32_t>::max(); }))
    return fail(unexpected_output());
  // An output without a first plane has nothing to read.
  if (shape[0] == 0 || shape[1] == 0) return fail(unexpected_output());
  // The range check above makes these casts exact. Zero rows or columns pass and give an empty
  // map.
  const auto rows = static_cast<std::uint32_t>(shape[2]);
  const auto columns = static_cast<std::uint32_t>(shape[3]);
  const std::size_t plane = std::size_t{rows} * columns;
  // first(plane) requires at least that many values.
  if (output.values.size() < plane) return fail(unexpected_output());
  return ProbabilityMap{output.values.first(plane), rows, columns};
}

Mask binarize(const ProbabilityMap& map, const DetectorConfig& config) {
  Mask mask{map.columns, map.rows, std::vector<std::uint8_t>(map.values.size(), 0)};
  // Map and mask share one row-major index; a NaN compares false and becomes 0.
  for (std::size_t i = 0; i < map.values.size(); ++i) mask.cells[i] = map.values[i] > config.bin_threshold ? 1 : 0;
  return mask;
}

float box_score(const ProbabilityMap& map, const RectBounds& bounds) {
  // Floor and ceil widen the bounds to whole cells, with exclusive ends: 2.3 to 4.6 covers columns
  // 2, 3 and 4.
  const std::uint32_t row_begin = index_clamped(std::floor(bounds.min_y), map.rows);
  const std::uint32_t row_end = index_clamped(std::ceil(bounds.max_y), map.rows);
  const std::uint32_t column_begin = index_clamped(std::floor(bounds.min_x), map.columns);
  const std::uint32_t column_end = index_clamped(std::ceil(bounds.max_x), map.columns);
  // Also keeps the division below from being by zero.
  if (row_begin >= row_end || column_begin >= column_end) return 0.0f;
  double sum = 0.0;
  for (std::uint32_t row = row_begin; row < row_end; ++row) {
    for (std::uint32_t column = column_begin; column < column_end; ++column) sum += map.at(row, column);
  }
  const double cells = static_cast<double>(row_end - row_begin) * static_cast<double>(column_end - column_begin);
  return static_cast<float>(sum / cells);
}

Result<std::optional<Rect>> contour_box(const Contour& contour, const BoxContext& context) {
  if (contour.empty()) return std::optional<Rect>{};
  auto bounds = min_area_rect_bounds(contour);
  if (!bounds) return fail(bounds.error());
  const DetectorConfig& config = context.config;
  const float score = box_score(context.map, *bounds);
  const float bw = bounds->max_x - bounds->min_x;
  const float bh = bounds->max_y - bounds->min_y;
  // The negated comparisons drop NaN as well. A border one pixel thick has no width or height and
  // goes here, so the divisor below is above zero.
  if (!(score >= config.box_threshold) || !(bw > 0.0f) || !(bh > 0.0f)) return std::optional<Rect>{};

  // Growth per side is area times ratio over perimeter: 100 by 20 at ratio 1.8 gives 3600 / 240 =
  // 15, so 130 by 50 in map pixels.
  const float d = bw * bh * config.unclip_ratio / (2.0f * (bw + bh));
  const float s = context.scale;
  const std::int32_t left = round_to_i32(std::max((bounds->min_x - d) / s, 0.0f));
  const std::int32_t top = round_to_i32(std::max((bounds->min_y - d) / s, 0.0f));
  const std::int32_t right = round_to_i32((bounds->max_x + d) / s);
  const std::int32_t bottom = round_to_i32((bounds->max_y + d) / s);
  // Right and bottom are cut to the region, since growth or padding can carry a box past it: left
  // 90 and right 108 in a region 100 wide leave 10. A box wholly beyond the edge would come out
  // negative and becomes 0.
  const std::int64_t width = std::max<std::int64_t>(0, std::min<std::int64_t>(context.region_width, right) - left);
  const std::int64_t height = std::max<std::int64_t>(0, std::min<std::int64_t>(context.region_height, bottom) - top);
  if (width < config.min_size || height < config.min_size) return std::optional<Rect>{};
  return std::optional<Rect>{Rect{left, top, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)}};
}

Result<std::vector<Rect>> detect_boxes(const std::vector<Contour>& contours, const BoxContext& context) {
  std::vector<Rect> boxes;
  for (const auto& contour : contours) {
    auto box = contour_box(contour, context);
    // An error drops the boxes found so far, while an empty result only skips that border.
    if (!box) return fail(box.error());
    if (*box) boxes.push_back(**box);
  }
  return boxes;
}

Result<std::vector<Rect>> detect_text(const OcrEngine& engine, const RgbImage& region) {
  const DetectorConfig& config = engine.detector_config();
  return detect_text(engine, region, detection_scale(region.width, region.height, config));
}

Result<std::vector<Rect>> detect_text(const OcrEngine& engine, const RgbImage& region, float scale) {
  const DetectorConfig& config = engine.detector_config();
  const DetectorInput input = detector_input(region, config, scale);
  auto output = engine.detector().run(input.tensor);
  if (!output) return fail(output.error());
  auto map = detection_map(*output);
  if (!map) return fail(map.error());
  auto contours = outer_contours(binarize(*map, config));
  if (!contours) return fail(contours.error());
  return detect_boxes(*contours, BoxContext{*map, input.scale, region.width, region.height, config});
}

}  // namespace tavrin::paddle
