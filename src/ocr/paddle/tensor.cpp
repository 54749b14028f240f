/*
 * Turns a picture of three interleaved bytes per pixel into the planar float input of a model, and
 * wraps a float buffer as a model output. The picture is not scaled: it lands in the top-left
 * corner, and whatever overhangs the tensor is cut off.
 */
#include "ocr/paddle/tensor.h"

#include <algorithm>

namespace tavrin::paddle {

ImageTensor image_to_tensor(const RgbImage& image, std::uint32_t width, std::uint32_t height, const ChannelStats& stats,
                            ChannelOrder order) {
  ImageTensor tensor{width, height, std::vector<float>(std::size_t{3} * width * height, 0.0f)};
  const std::uint32_t rows = std::min(image.height, height);
  const std::uint32_t columns = std::min(image.width, width);
  const std::size_t plane = std::size_t{width} * height;
  for (std::size_t c = 0; c < 3; ++c) {
    // The statistics follow the plane, not the colour: under Bgr plane 0 reads byte 2 but still
    // uses mean[0] and deviation[0].
    const std::size_t source_byte = order == ChannelOrder::Rgb ? c : 2 - c;
    // Every byte value maps to one float; a table computed with the same expression gives
    // the same values without a division per cell.
    std::array<float, 256> normalised;
    for (std::size_t b = 0; b < normalised.size(); ++b) {
      normalised[b] = (static_cast<float>(b) / 255.0f - stats.mean[c]) / stats.deviation[c];
    }
    for (std::uint32_t y = 0; y < rows; ++y) {
      const std::uint8_t* pixel = image.pixel(0, y);
      float* out = tensor.values.data() + c * plane + std::size_t{y} * width;
      for (std::uint32_t x = 0; x < columns; ++x) {
        out[x] = normalised[pixel[std::size_t{x} * 3 + source_byte]];
      }
    }
  }
  return tensor;
}

OutputTensor OutputTensor::from_values(std::vector<std::int64_t> shape, std::vector<float> values) {
  auto buffer = std::make_shared<const std::vector<float>>(std::move(values));
  OutputTensor output;
  output.type = ElementType::Float32;
  output.shape = std::move(shape);
  // The span points into the shared vector, so `storage` must hold that same vector for as long as
  // the values are read.
  output.values = std::span<const float>(buffer->data(), buffer->size());
  output.storage = buffer;
  return output;
}

}  // namespace tavrin::paddle
