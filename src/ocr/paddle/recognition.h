#pragma once
// Reading the text inside each detected box: a padded crop scaled to the recogniser's
// height, one model run per box, and greedy decoding restricted to name characters.

#include <cstdint>
#include <optional>
#include <vector>

#include "capture/geometry.h"
#include "error/app_error.h"
#include "image/rect.h"
#include "image/rgb_image.h"
#include "ocr/ocr_line.h"
#include "ocr/paddle/ctc.h"
#include "ocr/paddle/engine_config.h"
#include "ocr/paddle/inference_model.h"
#include "ocr/paddle/ocr_engine.h"
#include "ocr/paddle/tensor.h"

namespace tavrin::paddle {

// The crop of a box: the box grown by the padding on every side, cut to the region; none
// when nothing is left.
struct CropRect {
  std::uint32_t left = 0;
  std::uint32_t top = 0;
  std::uint32_t right = 0;
  std::uint32_t bottom = 0;

  std::uint32_t width() const { return right - left; }
  std::uint32_t height() const { return bottom - top; }
  bool operator==(const CropRect&) const = default;
};

std::optional<CropRect> crop_rect(const Rect& box, std::uint32_t region_width, std::uint32_t region_height,
                                  const RecognizerConfig& config);

// The recogniser input width for a crop: the crop scaled to the fixed height, kept within
// [min_width, max_width].
std::uint32_t target_width(std::uint32_t crop_width, std::uint32_t crop_height, const RecognizerConfig& config);

// The [1, 3, height, W] input for the crop of `box`, or none when the crop is empty.
std::optional<ImageTensor> recognizer_input(const RgbImage& region, const Rect& box, const RecognizerConfig& config);

// Batch 0 of the recogniser's output; Recognition "unexpected recognition output" unless
// it is a rank-3 float tensor with a first batch.
Result<RecognitionMatrix> recognition_matrix(const OutputTensor& output);

// The class count of the recogniser's [N, T, C] output when its model file fixes it; none
// when only a run tells.
std::optional<std::int64_t> declared_class_count(const InferenceModel& recognizer);

// Two boxes of one row, the left one first, close enough to be parts of one text.
struct BoxPair {
  std::size_t left = 0;
  std::size_t right = 0;

  bool operator==(const BoxPair&) const = default;
};

// Neighbours in a row (left to right, top row first) up to a line height apart and of like
// height: their union is read as one line as well, since the detector often splits a name
// at its underscore, losing the underscore or reading a sliver of a glyph in the wrong box.
std::vector<BoxPair> row_neighbour_pairs(const std::vector<Rect>& boxes);

// The whole step: the lines read across the pairs of `row_neighbour_pairs` that lie within
// a line height of `cursor` (unless they read just the two texts glued), then the kept lines
// in box order. Recognition when the recogniser fails; ModelMissing when its class count does
// not fit the charset.
Result<std::vector<OcrLine>> recognize_text(const OcrEngine& engine, const RgbImage& region,
                                            const std::vector<Rect>& boxes, RegionPoint cursor);

}  // namespace tavrin::paddle
