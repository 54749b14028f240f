/*
 * Tells a text line's glyph pixels from what lies behind them. line_ink samples the box once to
 * get a background colour and a threshold, and the pixel, row and column tests then compare
 * against that result. They hold no state, so the caller must pass the LineInk measured on the
 * same line.
 */
#include "ocr/paddle/line_ink.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tavrin::paddle {
namespace {

using Colour = std::array<int, 3>;

// Less than this much colour difference is never ink: shading, gradients, blur.
constexpr int faintest_ink = 48;

Colour colour_at(const RgbImage& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = image.pixel(x, y);
  return {p[0], p[1], p[2]};
}

// Sum over the three channels, so it runs from 0 to 765, the scale the thresholds use.
int difference(const Colour& a, const Colour& b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

std::uint32_t clamped(std::int64_t value, std::uint32_t limit) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, limit));
}

}  // namespace

// Widened to 64 bits before adding, so the sum cannot wrap. A box at y -5 with height 20 gives [0,
// 15).
Span rows_of(const RgbImage& region, const Rect& line) {
  return {clamped(line.y, region.height), clamped(std::int64_t{line.y} + line.height, region.height)};
}

Span columns_of(const RgbImage& region, const Rect& line) {
  return {clamped(line.x, region.width), clamped(std::int64_t{line.x} + line.width, region.width)};
}

LineInk line_ink(const RgbImage& region, const Rect& line) {
  const Span rows = rows_of(region, line);
  const Span columns = columns_of(region, line);
  LineInk ink{{}, faintest_ink};
  // An empty box has no median: `middle` would be the end iterator and could not be read.
  if (rows.size() == 0 || columns.size() == 0) return ink;
  std::array<std::vector<int>, 3> channels;
  for (std::uint32_t y = rows.begin; y < rows.end; ++y)
    for (std::uint32_t x = columns.begin; x < columns.end; ++x) {
      const Colour c = colour_at(region, x, y);
      for (std::size_t i = 0; i < 3; ++i) channels[i].push_back(c[i]);
    }
  for (std::size_t i = 0; i < 3; ++i) {
    // For an even count this is the upper middle value: index 2 of 4.
    auto middle = channels[i].begin() + static_cast<std::ptrdiff_t>(channels[i].size() / 2);
    std::nth_element(channels[i].begin(), middle, channels[i].end());
    ink.background[i] = *middle;
  }
  int strongest = 0;
  for (std::uint32_t y = rows.begin; y < rows.end; ++y)
    for (std::uint32_t x = columns.begin; x < columns.end; ++x)
      strongest = std::max(strongest, difference(colour_at(region, x, y), ink.background));
  // A strongest difference of 300 gives 150; 60 gives 48 instead of 30. In a plain box nothing
  // reaches 48, so no pixel is ink.
  ink.threshold = std::max(faintest_ink, strongest / 2);
  return ink;
}

bool is_ink(const RgbImage& region, std::uint32_t x, std::uint32_t y, const LineInk& ink) {
  return difference(colour_at(region, x, y), ink.background) >= ink.threshold;
}

std::uint32_t ink_in_row(const RgbImage& region, std::uint32_t y, const Span& columns, const LineInk& ink) {
  std::uint32_t count = 0;
  for (std::uint32_t x = columns.begin; x < columns.end; ++x)
    if (is_ink(region, x, y, ink)) ++count;
  return count;
}

bool column_has_ink(const RgbImage& region, std::uint32_t x, const Span& rows, const LineInk& ink) {
  for (std::uint32_t y = rows.begin; y < rows.end; ++y)
    if (is_ink(region, x, y, ink)) return true;
  return false;
}

}  // namespace tavrin::paddle
