#pragma once
// Outer borders of the blobs in a 0/1 mask and the bounds of a border's minimum-area
// rectangle.

#include <cstdint>
#include <vector>

#include "error/app_error.h"

namespace tavrin::paddle {

struct MaskPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;

  bool operator==(const MaskPoint&) const = default;
};

using Contour = std::vector<MaskPoint>;

// A byte mask, 1 for text, row-major.
struct Mask {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> cells;
};

// The outer border of every blob of 1s (8-connected), without holes or blobs inside
// holes, ordered by each border's first pixel: row by row from the top, left to right.
// Recognition when the contour finder fails.
Result<std::vector<Contour>> outer_contours(const Mask& mask);

// The axis-aligned bounds of the four corners of the contour's minimum-area (rotated)
// enclosing rectangle, in mask pixels.
struct RectBounds {
  float min_x = 0.0f;
  float max_x = 0.0f;
  float min_y = 0.0f;
  float max_y = 0.0f;
};

Result<RectBounds> min_area_rect_bounds(const Contour& contour);

}  // namespace tavrin::paddle
