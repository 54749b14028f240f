#include "ocr/paddle/recognition.h"

#include <algorithm>
#include <limits>

#include "ocr/paddle/resize.h"
#include "ocr/paddle/rounding.h"

namespace tavrin::paddle {
namespace {

AppError unexpected_output() { return AppError::recognition("unexpected recognition output"); }

}  // namespace

std::optional<CropRect> crop_rect(const Rect& box, std::uint32_t region_width, std::uint32_t region_height,
                                  const RecognizerConfig& config) {
  const std::int64_t pad = config.crop_padding;
  const std::int64_t left = std::max<std::int64_t>(std::int64_t{box.x} - pad, 0);
  const std::int64_t top = std::max<std::int64_t>(std::int64_t{box.y} - pad, 0);
  // x + width saturates at the 32-bit range before the padding is added.
  const std::int64_t box_right =
      std::min<std::int64_t>(std::int64_t{box.x} + box.width, std::numeric_limits<std::int32_t>::max());
  const std::int64_t box_bottom =
      std::min<std::int64_t>(std::int64_t{box.y} + box.height, std::numeric_limits<std::int32_t>::max());
  const std::int64_t right = std::min<std::int64_t>(std::max<std::int64_t>(box_right + pad, 0), region_width);
  const std::int64_t bottom = std::min<std::int64_t>(std::max<std::int64_t>(box_bottom + pad, 0), region_height);
  if (right <= left || bottom <= top) return std::nullopt;
  return CropRect{static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top), static_cast<std::uint32_t>(right),
                  static_cast<std::uint32_t>(bottom)};
}

std::uint32_t target_width(std::uint32_t crop_width, std::uint32_t crop_height, const RecognizerConfig& config) {
  const float ratio = static_cast<float>(crop_width) / static_cast<float>(crop_height);
  const std::uint32_t width = round_to_u32(static_cast<float>(config.height) * ratio);
  return std::clamp(width, config.min_width, config.max_width);
}

std::optional<ImageTensor> recognizer_input(const RgbImage& region, const Rect& box, const RecognizerConfig& config) {
  const auto rect = crop_rect(box, region.width, region.height, config);
  if (!rect) return std::nullopt;
  const RgbImage cropped = crop(region, rect->left, rect->top, rect->width(), rect->height());
  const std::uint32_t width = target_width(rect->width(), rect->height(), config);
  const RgbImage scaled = resize_catmull_rom(cropped, width, config.height);
  const ChannelOrder order = config.swap_channels ? ChannelOrder::Bgr : ChannelOrder::Rgb;
  return image_to_tensor(scaled, width, config.height, symmetric_stats, order);
}

Result<RecognitionMatrix> recognition_matrix(const OutputTensor& output) {
  if (output.type != ElementType::Float32 || output.shape.size() != 3) return fail(unexpected_output());
  const auto& shape = output.shape;
  if (std::any_of(shape.begin(), shape.end(),
                  [](std::int64_t d) { return d < 0 || d > std::numeric_limits<std::uint32_t>::max(); }))
    return fail(unexpected_output());
  // No first batch: nothing was read, which is no result at all.
  if (shape[0] == 0) return fail(unexpected_output());
  const auto steps = static_cast<std::uint32_t>(shape[1]);
  const auto classes = static_cast<std::uint32_t>(shape[2]);
  const std::size_t batch = std::size_t{steps} * classes;
  if (output.values.size() < batch) return fail(unexpected_output());
  return RecognitionMatrix{output.values.first(batch), steps, classes};
}

std::optional<std::int64_t> declared_class_count(const InferenceModel& recognizer) {
  const std::vector<std::int64_t>& shape = recognizer.declared_output_shape();
  if (shape.size() != 3 || shape[2] < 0) return std::nullopt;
  return shape[2];
}

Result<std::vector<OcrLine>> recognize_text(const OcrEngine& engine, const RgbImage& region,
                                            const std::vector<Rect>& boxes) {
  const RecognizerConfig& config = engine.recognizer_config();
  std::vector<OcrLine> lines;
  for (const auto& box : boxes) {
    const auto input = recognizer_input(region, box, config);
    if (!input) continue;
    auto output = engine.recognizer().run(*input);
    if (!output) return fail(output.error());
    auto matrix = recognition_matrix(*output);
    if (!matrix) return fail(matrix.error());
    // Checked at load when the model file fixes the class count; otherwise here.
    if (auto fits = engine.check_class_count(matrix->classes); !fits) return fail(fits.error());
    DecodedText decoded = greedy_ctc_decode(*matrix, engine.charset(), engine.allowed());
    if (is_confident_line(decoded, config.min_confidence)) lines.push_back({std::move(decoded.text), box});
  }
  return lines;
}

}  // namespace tavrin::paddle
