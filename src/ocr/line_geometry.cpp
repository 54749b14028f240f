#include "ocr/line_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tavrin {
namespace {

std::int32_t saturating_end(std::int32_t start, std::uint32_t length) {
  const std::int64_t end = std::int64_t{start} + length;
  return static_cast<std::int32_t>(std::min<std::int64_t>(end, std::numeric_limits<std::int32_t>::max()));
}

float vertical_centre(const Rect& box) { return static_cast<float>(box.y) + 0.5f * static_cast<float>(box.height); }

// The detector grows every box by up to 0.9 of its text's height on each side (its
// unclip ratio is 1.8), which is almost a third of the grown box's height: the boxes of
// two parts of one name, split at its underscore, overlap by up to nearly two thirds of
// the taller one's height.
constexpr float largest_overlap = 0.65f;

}  // namespace

bool holds(const Rect& outer, const Rect& inner) {
  return outer.x <= inner.x && outer.y <= inner.y &&
         std::int64_t{outer.x} + outer.width >= std::int64_t{inner.x} + inner.width &&
         std::int64_t{outer.y} + outer.height >= std::int64_t{inner.y} + inner.height;
}

bool overlaps(const Rect& a, const Rect& b) {
  return std::int64_t{a.x} < std::int64_t{b.x} + b.width && std::int64_t{b.x} < std::int64_t{a.x} + a.width &&
         std::int64_t{a.y} < std::int64_t{b.y} + b.height && std::int64_t{b.y} < std::int64_t{a.y} + a.height;
}

Rect union_box(const Rect& a, const Rect& b) {
  const std::int32_t x = std::min(a.x, b.x);
  const std::int32_t y = std::min(a.y, b.y);
  const std::int64_t right = std::max(saturating_end(a.x, a.width), saturating_end(b.x, b.width));
  const std::int64_t bottom = std::max(saturating_end(a.y, a.height), saturating_end(b.y, b.height));
  return {x, y, static_cast<std::uint32_t>(std::max<std::int64_t>(0, right - x)),
          static_cast<std::uint32_t>(std::max<std::int64_t>(0, bottom - y))};
}

bool share_a_row(const Rect& a, const Rect& b) {
  const float tallest = static_cast<float>(std::max(a.height, b.height));
  return std::fabs(vertical_centre(a) - vertical_centre(b)) <= 0.5f * tallest;
}

bool are_row_neighbours(const Rect& a, const Rect& b, float largest_gap) {
  if (!share_a_row(a, b)) return false;
  const float tallest = static_cast<float>(std::max(a.height, b.height));
  const float gap = static_cast<float>(b.x) - static_cast<float>(saturating_end(a.x, a.width));
  return -largest_overlap * tallest <= gap && gap <= largest_gap * tallest;
}

bool of_like_height(const Rect& a, const Rect& b, float largest_ratio) {
  const float low = static_cast<float>(std::max<std::uint32_t>(1, std::min(a.height, b.height)));
  return static_cast<float>(std::max(a.height, b.height)) <= largest_ratio * low;
}

}  // namespace tavrin
