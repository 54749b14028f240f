/*
 * Makes new RGB pictures from existing ones, by dropping alpha or cutting out a rectangle.
 */
#include "image/rgb_image.h"

#include <algorithm>

namespace tavrin {

RgbImage rgba_to_rgb(const RgbaImage& image) {
  // Widened before multiplying, so a large picture's count does not wrap at 32 bits.
  const std::size_t count = std::size_t{image.width} * image.height;
  RgbImage rgb = RgbImage::black(image.width, image.height);
  if (image.pixels.size() < count * 4) return rgb;
  for (std::size_t i = 0; i < count; ++i) {
    rgb.pixels[i * 3] = image.pixels[i * 4];
    rgb.pixels[i * 3 + 1] = image.pixels[i * 4 + 1];
    rgb.pixels[i * 3 + 2] = image.pixels[i * 4 + 2];
  }
  return rgb;
}

RgbImage crop(const RgbImage& image, std::uint32_t left, std::uint32_t top, std::uint32_t width, std::uint32_t height) {
  RgbImage out = RgbImage::black(width, height);
  for (std::uint32_t row = 0; row < height; ++row) {
    // pixel() does plain pointer arithmetic, so the rectangle must lie inside the picture for the
    // row copy to be valid.
    const std::uint8_t* from = image.pixel(left, top + row);
    std::copy(from, from + out.row_bytes(), out.pixels.begin() + static_cast<std::ptrdiff_t>(row * out.row_bytes()));
  }
  return out;
}

}  // namespace tavrin
