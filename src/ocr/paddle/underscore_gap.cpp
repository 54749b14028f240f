#include "ocr/paddle/underscore_gap.h"

#include <algorithm>
#include <array>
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

int difference(const Colour& a, const Colour& b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

struct Span {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  std::uint32_t size() const { return end - begin; }
};

// The line's background, the per-channel median of its box (text covers well under half
// of a line box), and the difference from it that counts as the text's ink.
struct Ink {
  Colour background{};
  int threshold = faintest_ink;
};

Ink ink_of(const RgbImage& region, const Span& rows, const Span& columns) {
  std::array<std::vector<int>, 3> channels;
  for (std::uint32_t y = rows.begin; y < rows.end; ++y)
    for (std::uint32_t x = columns.begin; x < columns.end; ++x) {
      const Colour c = colour_at(region, x, y);
      for (std::size_t i = 0; i < 3; ++i) channels[i].push_back(c[i]);
    }
  Ink ink;
  for (std::size_t i = 0; i < 3; ++i) {
    auto middle = channels[i].begin() + static_cast<std::ptrdiff_t>(channels[i].size() / 2);
    std::nth_element(channels[i].begin(), middle, channels[i].end());
    ink.background[i] = *middle;
  }
  int strongest = 0;
  for (std::uint32_t y = rows.begin; y < rows.end; ++y)
    for (std::uint32_t x = columns.begin; x < columns.end; ++x)
      strongest = std::max(strongest, difference(colour_at(region, x, y), ink.background));
  ink.threshold = std::max(faintest_ink, strongest / 2);
  return ink;
}

std::uint32_t ink_in_row(const RgbImage& region, std::uint32_t y, const Span& columns, const Ink& ink) {
  std::uint32_t count = 0;
  for (std::uint32_t x = columns.begin; x < columns.end; ++x)
    if (difference(colour_at(region, x, y), ink.background) >= ink.threshold) ++count;
  return count;
}

}  // namespace

bool gap_holds_an_underscore(const RgbImage& region, const Rect& line, std::uint32_t left, std::uint32_t right) {
  const auto clamp_to = [](std::int64_t v, std::uint32_t limit) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, limit));
  };
  const Span rows{clamp_to(line.y, region.height), clamp_to(std::int64_t{line.y} + line.height, region.height)};
  const Span box{clamp_to(line.x, region.width), clamp_to(std::int64_t{line.x} + line.width, region.width)};
  right = std::min(right, box.end);
  left = std::max(left, box.begin);
  if (rows.size() < 6 || right <= left) return false;
  // The middle of the gap: its edges may hold the sides of the glyphs around it.
  const std::uint32_t trim = (right - left) / 5;
  const Span gap{left + trim, right - trim};
  if (gap.size() < 2) return false;
  const Ink ink = ink_of(region, rows, box);

  // The middle rows clear, one lower row inked across. The rows at the top are left out: in
  // the grown box they may hold the line above's descenders or bright scenery behind an
  // outlined face.
  const std::uint32_t upper_begin = rows.begin + rows.size() * 3 / 10;
  const std::uint32_t lower_begin = rows.begin + rows.size() * 11 / 20;
  std::uint32_t upper_ink = 0;
  for (std::uint32_t y = upper_begin; y < lower_begin; ++y) upper_ink += ink_in_row(region, y, gap, ink);
  const std::uint32_t upper_cells = (lower_begin - upper_begin) * gap.size();
  if (upper_ink * 10 > upper_cells) return false;
  // An underscore lies at the depth of descenders, often past the bottom of a box whose
  // line has none.
  const std::uint32_t stroke_end = std::min<std::uint32_t>(region.height, rows.end + rows.size() / 4);
  const auto inked_across = [&](std::uint32_t y) { return ink_in_row(region, y, gap, ink) * 3 >= gap.size() * 2; };
  std::uint32_t top = lower_begin;
  while (top < stroke_end && !inked_across(top)) ++top;
  if (top == stroke_end) return false;
  // A stroke under the gap, not the edge of the panel or tag the line is drawn on: that
  // edge runs under the whole line, or the scenery beyond it differs from the panel all the
  // way down.
  const std::uint32_t thickest = std::max<std::uint32_t>(3, rows.size() / 5);
  std::uint32_t bottom = top;
  while (bottom < region.height && bottom - top <= thickest && inked_across(bottom)) ++bottom;
  if (bottom - top > thickest) return false;
  for (std::uint32_t y = top; y < bottom; ++y)
    if (ink_in_row(region, y, box, ink) * 2 >= box.size()) return false;
  // An underscore hangs just under the letters; a strip of scenery between two stacked tags
  // lies well below them.
  std::uint32_t letters_end = top;
  while (letters_end > rows.begin && ink_in_row(region, letters_end - 1, box, ink) * 20 < box.size()) --letters_end;
  return (top - letters_end) * 10 <= rows.size() * 3;
}

}  // namespace tavrin::paddle
