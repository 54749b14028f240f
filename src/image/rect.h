#pragma once

#include <cstdint>

namespace tavrin {

// A rectangle in pixels: display bounds and capture regions in physical desktop pixels,
// candidate boxes in capture-region pixels. JSON form {"x", "y", "width", "height"}.
struct Rect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  bool operator==(const Rect&) const = default;
};

}  // namespace tavrin
