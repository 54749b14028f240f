#include "ocr/paddle/underscore_gap.h"

#include <algorithm>

namespace tavrin::paddle {

bool gap_holds_an_underscore(const RgbImage& region, const Rect& line, const LineInk& ink, std::uint32_t left,
                             std::uint32_t right) {
  const Span rows = rows_of(region, line);
  const Span box = columns_of(region, line);
  right = std::min(right, box.end);
  left = std::max(left, box.begin);
  if (rows.size() < 6 || right <= left) return false;
  // The middle of the gap: its edges may hold the sides of the glyphs around it.
  const std::uint32_t trim = (right - left) / 5;
  const Span gap{left + trim, right - trim};
  if (gap.size() < 2) return false;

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
