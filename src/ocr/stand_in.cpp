#include "ocr/stand_in.h"

#include <algorithm>
#include <cmath>

namespace tavrin {

namespace {

bool contains(const Rect& outer, const Rect& inner) {
  return outer.x <= inner.x && outer.y <= inner.y &&
         std::int64_t{outer.x} + outer.width >= std::int64_t{inner.x} + inner.width &&
         std::int64_t{outer.y} + outer.height >= std::int64_t{inner.y} + inner.height;
}

}  // namespace

bool may_stand_for(const Candidate& first, const Candidate& other) {
  return other.bbox == first.bbox || contains(other.bbox, first.bbox) || other.centre_distance < first.centre_distance;
}

bool is_pointed_at(const Candidate& candidate, std::uint32_t region_width, std::uint32_t region_height) {
  const float w = static_cast<float>(region_width);
  const float h = static_cast<float>(region_height);
  const float diagonal = std::max(1.0f, std::sqrt(w * w + h * h));
  return candidate.centre_distance * diagonal <= 0.25f * static_cast<float>(candidate.bbox.height);
}

}  // namespace tavrin
