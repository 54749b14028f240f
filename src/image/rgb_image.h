#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrin {

// An 8-bit RGB picture: rows top to bottom, 3 bytes a pixel, no row padding.
struct RgbImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;

  static RgbImage black(std::uint32_t width, std::uint32_t height) {
    return {width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 3, 0)};
  }
  std::size_t row_bytes() const { return std::size_t{width} * 3; }
  const std::uint8_t* pixel(std::uint32_t x, std::uint32_t y) const {
    return pixels.data() + y * row_bytes() + std::size_t{x} * 3;
  }

  bool operator==(const RgbImage&) const = default;
};

// An 8-bit RGBA picture as the screen source hands it over: rows top to bottom, 4 bytes a
// pixel, no row padding.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

// Drops the alpha channel. A buffer shorter than width x height pixels gives a black
// picture of that size.
RgbImage rgba_to_rgb(const RgbaImage& image);

// The rectangle (left, top, width, height) of `image`; the caller keeps it inside.
RgbImage crop(const RgbImage& image, std::uint32_t left, std::uint32_t top, std::uint32_t width, std::uint32_t height);

}  // namespace tavrin
