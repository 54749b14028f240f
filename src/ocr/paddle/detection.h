#pragma once
// Finding where text lies in the capture region: the region is scaled up for the
// detector, its probability map is thresholded into a mask, and each blob's border becomes
// a scored, expanded box in region pixels.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "error/app_error.h"
#include "image/rect.h"
#include "image/rgb_image.h"
#include "ocr/paddle/contours.h"
#include "ocr/paddle/engine_config.h"
#include "ocr/paddle/ocr_engine.h"
#include "ocr/paddle/tensor.h"

namespace tavrin::paddle {

// How much the region is enlarged for the detector: its long side towards max_side, never
// shrunk, at most max_upscale.
float detection_scale(std::uint32_t width, std::uint32_t height, const DetectorConfig& config);

// The region scaled by `scale`, its normalised tensor padded with 0.0 to multiples of
// `config.multiple`.
struct DetectorInput {
  float scale = 1.0f;
  ImageTensor tensor;
};

DetectorInput detector_input(const RgbImage& region, const DetectorConfig& config);
// The same at a given scale (above 1 enlarges).
DetectorInput detector_input(const RgbImage& region, const DetectorConfig& config, float scale);

// The [0, 0] plane of the detector's [N, C, rows, columns] output, read in place.
struct ProbabilityMap {
  std::span<const float> values;
  std::uint32_t rows = 0;
  std::uint32_t columns = 0;

  float at(std::uint32_t row, std::uint32_t column) const { return values[std::size_t{row} * columns + column]; }
};

// Recognition "unexpected detection output" unless the output is a rank-4 float tensor
// with a plane to read.
Result<ProbabilityMap> detection_map(const OutputTensor& output);

// 1 where the probability is strictly above the threshold.
Mask binarize(const ProbabilityMap& map, const DetectorConfig& config);

// What turns a border into a box: the map it was found on, the scale and the size of the
// unscaled region.
struct BoxContext {
  ProbabilityMap map;
  float scale = 1.0f;
  std::uint32_t region_width = 0;
  std::uint32_t region_height = 0;
  DetectorConfig config;
};

// The mean probability over the map rows and columns that `bounds` covers; 0 for none.
float box_score(const ProbabilityMap& map, const RectBounds& bounds);

// The region-pixel box of one border, or none when it scores too low or ends up too small.
Result<std::optional<Rect>> contour_box(const Contour& contour, const BoxContext& context);

// The kept boxes in contour order.
Result<std::vector<Rect>> detect_boxes(const std::vector<Contour>& contours, const BoxContext& context);

// The whole step: region picture in, text boxes out. Recognition when the detector fails.
Result<std::vector<Rect>> detect_text(const OcrEngine& engine, const RgbImage& region);
// The same with the region enlarged by `scale` instead.
Result<std::vector<Rect>> detect_text(const OcrEngine& engine, const RgbImage& region, float scale);

}  // namespace tavrin::paddle
