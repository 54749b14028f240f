#pragma once

#include <cstdint>

#include "image/rgb_image.h"

namespace tavrin::paddle {

// `image` resized to width x height with the Catmull-Rom cubic filter in both directions
// (its support widens by the ratio where a side shrinks), edges clamped.
RgbImage resize_catmull_rom(const RgbImage& image, std::uint32_t width, std::uint32_t height);

}  // namespace tavrin::paddle
