#pragma once
// Pictures for tests: a plain background with flat rectangles painted over it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/rect.h"
#include "image/rgb_image.h"

namespace tavrin::testing {

struct Colour {
  std::uint8_t r, g, b;
};

struct Patch {
  Rect area;
  Colour colour;
};

// Patches must lie inside the picture; later ones paint over earlier ones.
inline RgbImage painted(std::uint32_t width, std::uint32_t height, Colour background,
                        const std::vector<Patch>& patches) {
  RgbImage image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 3)};
  auto paint = [&](std::uint32_t x, std::uint32_t y, Colour c) {
    std::uint8_t* p = image.pixels.data() + std::size_t{y} * image.row_bytes() + std::size_t{x} * 3;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  };
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) paint(x, y, background);
  for (const Patch& patch : patches)
    for (std::uint32_t y = patch.area.y; y < patch.area.y + patch.area.height; ++y)
      for (std::uint32_t x = patch.area.x; x < patch.area.x + patch.area.width; ++x) paint(x, y, patch.colour);
  return image;
}

}  // namespace tavrin::testing
