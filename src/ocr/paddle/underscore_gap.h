#pragma once
// A thin underscore in a heavy face is now and then read as a blank ("Oreo Fox49"): the
// recogniser gives it no weight at all, but the pixels still show it.

#include <cstdint>

#include "image/rect.h"
#include "image/rgb_image.h"
#include "ocr/paddle/line_ink.h"

namespace tavrin::paddle {

// Whether the columns [left, right) of `region`, the gap a blank was read in between two
// words of the line in `line` (whose ink is `ink`), hold an underscore: a stroke of ink
// across the middle of the gap in the lower part of the line or just below it, with the rows
// above it clear. A blank between words leaves the whole gap clear.
bool gap_holds_an_underscore(const RgbImage& region, const Rect& line, const LineInk& ink, std::uint32_t left,
                             std::uint32_t right);

}  // namespace tavrin::paddle
