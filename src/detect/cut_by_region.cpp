#include "detect/cut_by_region.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace tavrin::detect {
namespace {

using Colour = std::array<int, 3>;

struct RowSpan {
  std::uint32_t top = 0;
  std::uint32_t bottom = 0;  // one past the last row
};

struct ColumnSpan {
  std::uint32_t left = 0;
  std::uint32_t right = 0;  // one past the last column
};

// Less than this much colour difference is never ink: scenery shading, gradients.
constexpr int faintest_ink = 48;
// How many of the region's outermost columns are looked at on each side.
constexpr std::uint32_t side_columns = 2;

Colour colour_at(const RgbImage& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = image.pixel(x, y);
  return {p[0], p[1], p[2]};
}

int difference(const Colour& a, const Colour& b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// The box's rows without the fifth at the top and at the bottom, which the detector's
// growth leaves to the background (and where a neighbouring line may reach in).
std::optional<RowSpan> inner_rows(const Rect& box, std::uint32_t region_height) {
  const std::int64_t margin = box.height / 5;
  const std::int64_t top = std::max<std::int64_t>(std::int64_t{box.y} + margin, 0);
  const std::int64_t bottom =
      std::min<std::int64_t>(std::int64_t{box.y} + box.height - margin, std::int64_t{region_height});
  if (bottom <= top) return std::nullopt;
  return RowSpan{static_cast<std::uint32_t>(top), static_cast<std::uint32_t>(bottom)};
}

std::optional<ColumnSpan> box_columns(const Rect& box, std::uint32_t region_width) {
  const std::int64_t left = std::max<std::int64_t>(box.x, 0);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{box.x} + box.width, std::int64_t{region_width});
  if (right <= left) return std::nullopt;
  return ColumnSpan{static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(right)};
}

// The text's colours: the background is the per-channel median of the name's rows across
// the whole region (the names cover well under half of it; a median of the box alone
// lands on the ink of a bold name in a tight box), the ink what lies farthest from it
// inside the box.
struct TextColours {
  Colour background{};
  int ink_difference = 0;
};

TextColours text_colours(const RgbImage& region, const RowSpan& rows, const ColumnSpan& columns) {
  std::array<std::vector<int>, 3> channels;
  for (std::uint32_t y = rows.top; y < rows.bottom; ++y)
    for (std::uint32_t x = 0; x < region.width; ++x) {
      const Colour c = colour_at(region, x, y);
      for (std::size_t i = 0; i < 3; ++i) channels[i].push_back(c[i]);
    }
  TextColours colours;
  for (std::size_t i = 0; i < 3; ++i) {
    auto middle = channels[i].begin() + static_cast<std::ptrdiff_t>(channels[i].size() / 2);
    std::nth_element(channels[i].begin(), middle, channels[i].end());
    colours.background[i] = *middle;
  }
  for (std::uint32_t y = rows.top; y < rows.bottom; ++y)
    for (std::uint32_t x = columns.left; x < columns.right; ++x)
      colours.ink_difference =
          std::max(colours.ink_difference, difference(colour_at(region, x, y), colours.background));
  return colours;
}

bool holds_ink(const RgbImage& region, const RowSpan& rows, const ColumnSpan& columns, const TextColours& text) {
  const int threshold = std::max(faintest_ink, text.ink_difference / 2);
  for (std::uint32_t y = rows.top; y < rows.bottom; ++y)
    for (std::uint32_t x = columns.left; x < columns.right; ++x)
      if (difference(colour_at(region, x, y), text.background) >= threshold) return true;
  return false;
}

bool reaches_a_side(const Rect& box, std::uint32_t region_width) {
  constexpr std::int64_t short_of_the_side = 3;
  const std::int64_t right = std::int64_t{box.x} + box.width;
  return box.x <= short_of_the_side || right >= std::int64_t{region_width} - short_of_the_side;
}

bool ink_runs_into_a_side(const Rect& box, const RgbImage& region) {
  if (region.width <= 2 * side_columns) return false;
  const auto rows = inner_rows(box, region.height);
  const auto columns = box_columns(box, region.width);
  if (!rows || !columns) return false;
  const TextColours text = text_colours(region, *rows, *columns);
  const std::uint32_t reach = box.height;
  if (columns->left <= reach && holds_ink(region, *rows, ColumnSpan{0, side_columns}, text)) return true;
  return region.width - columns->right <= reach &&
         holds_ink(region, *rows, ColumnSpan{region.width - side_columns, region.width}, text);
}

}  // namespace

bool may_be_cut_by_region(const Rect& box, const RgbImage& region) {
  return reaches_a_side(box, region.width) || ink_runs_into_a_side(box, region);
}

}  // namespace tavrin::detect
