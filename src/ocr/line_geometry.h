#pragma once
// Where text boxes lie to each other: boxes of one row, and neighbours in a row close
// enough to be parts of one text.

#include "image/rect.h"

namespace tavrin {

// The smallest box holding both.
Rect union_box(const Rect& a, const Rect& b);

// `outer` covers all of `inner`.
bool holds(const Rect& outer, const Rect& inner);

// The two share some area.
bool overlaps(const Rect& a, const Rect& b);

// Vertical centres within half the taller height.
bool share_a_row(const Rect& a, const Rect& b);

// `b` starts right of `a` in the same row, overlapping it by at most about two thirds of the
// taller height or leaving a gap of at most `largest_gap` times it.
bool are_row_neighbours(const Rect& a, const Rect& b, float largest_gap);

// Neither is more than `largest_ratio` times as tall as the other.
bool of_like_height(const Rect& a, const Rect& b, float largest_ratio);

}  // namespace tavrin
