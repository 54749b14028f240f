#pragma once
// Tensors exchanged with the models: the float input built from a picture, and a view of
// what a model returned.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "image/rgb_image.h"

namespace tavrin::paddle {

// A dense 32-bit float tensor of shape [1, 3, height, width], rows of R, then G, then B.
struct ImageTensor {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<float> values;

  std::array<std::int64_t, 4> shape() const { return {1, 3, height, width}; }
  float at(std::size_t channel, std::uint32_t y, std::uint32_t x) const {
    return values[(channel * height + y) * width + x];
  }
};

// Per-channel normalisation: (byte / 255 - mean) / deviation.
struct ChannelStats {
  std::array<float, 3> mean;
  std::array<float, 3> deviation;
};

inline constexpr ChannelStats imagenet_stats{{0.485f, 0.456f, 0.406f}, {0.229f, 0.224f, 0.225f}};
inline constexpr ChannelStats symmetric_stats{{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}};

enum class ChannelOrder { Rgb, Bgr };

// The [1, 3, height, width] tensor of `image`; cells outside the picture stay 0.0.
ImageTensor image_to_tensor(const RgbImage& image, std::uint32_t width, std::uint32_t height, const ChannelStats& stats,
                            ChannelOrder order);

enum class ElementType { Float32, Other };

// A model's output: its element type, shape and (for float outputs) the values, kept alive
// by `storage` without a copy.
struct OutputTensor {
  ElementType type = ElementType::Other;
  std::vector<std::int64_t> shape;
  std::span<const float> values;
  std::shared_ptr<const void> storage;

  // An output backed by its own buffer (fakes and tests).
  static OutputTensor from_values(std::vector<std::int64_t> shape, std::vector<float> values);
};

}  // namespace tavrin::paddle
