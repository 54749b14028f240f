#pragma once
// Which pixels of a text line are its ink: the line's background is the per-channel median
// of its box (text covers well under half of a line box), and ink differs from it by at
// least half the strongest difference in the box, never less than shading or blur does.

#include <array>
#include <cstdint>

#include "image/rect.h"
#include "image/rgb_image.h"

namespace tavrin::paddle {

// Rows or columns [begin, end).
struct Span {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  std::uint32_t size() const { return end - begin; }
};

struct LineInk {
  std::array<int, 3> background{};
  int threshold = 0;
};

// The rows and columns of `line` inside `region`.
Span rows_of(const RgbImage& region, const Rect& line);
Span columns_of(const RgbImage& region, const Rect& line);

// The ink of the line in `line`; the box must be inside the region or cut to it.
LineInk line_ink(const RgbImage& region, const Rect& line);

bool is_ink(const RgbImage& region, std::uint32_t x, std::uint32_t y, const LineInk& ink);

// How many of `columns` in row `y` are ink.
std::uint32_t ink_in_row(const RgbImage& region, std::uint32_t y, const Span& columns, const LineInk& ink);

// Whether column `x` holds ink in any of `rows`.
bool column_has_ink(const RgbImage& region, std::uint32_t x, const Span& rows, const LineInk& ink);

}  // namespace tavrin::paddle
