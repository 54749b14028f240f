/*
 * Judges by position which candidates could be the name under the cursor, and whether one is
 * pointed at directly.
 */
#include "ocr/stand_in.h"

#include <algorithm>
#include <cmath>

#include "ocr/line_geometry.h"
#include "text/ascii_case.h"

namespace tavrin {

bool may_stand_for(const Candidate& first, const Candidate& other) {
  // A part of the first name's text qualifies at equal distance too, where the plain distance test
  // asks for strictly closer.
  const bool is_pointed_run_of_first = !other.part_of.empty() &&
                                       text::equal_ignoring_ascii_case(other.part_of, first.username) &&
                                       other.centre_distance <= first.centre_distance;
  return other.bbox == first.bbox || holds(other.bbox, first.bbox) || other.centre_distance < first.centre_distance ||
         is_pointed_run_of_first;
}

float pixels_from_cursor(const Candidate& candidate, std::uint32_t region_width, std::uint32_t region_height) {
  const float w = static_cast<float>(region_width);
  const float h = static_cast<float>(region_height);
  // Distances are fractions of the region's diagonal, so this scales them back to pixels.
  return candidate.centre_distance * std::max(1.0f, std::sqrt(w * w + h * h));
}

bool is_pointed_at(const Candidate& candidate, std::uint32_t region_width, std::uint32_t region_height) {
  const float height = static_cast<float>(candidate.bbox.height);
  // For a box 20 high the limits are 5 pixels and 2.5 rows; up to height 8 the row limit stays at
  // 1.
  return pixels_from_cursor(candidate, region_width, region_height) <= 0.25f * height &&
         candidate.rows_from_cursor <= std::max(1.0f, 0.125f * height);
}

}  // namespace tavrin
