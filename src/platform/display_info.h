#pragma once

#include <cstdint>

#include "image/rect.h"

namespace tavrin {

// One display of the desktop. JSON form {"id", "bounds", "scaleFactor", "isPrimary"}.
struct DisplayInfo {
  // The screen source's identifier of the display; `displayId` of the capture settings
  // refers to it.
  std::uint32_t id = 0;
  // Top-left corner and full size, in physical desktop pixels.
  Rect bounds;
  float scale_factor = 1.0f;
  bool is_primary = false;

  bool operator==(const DisplayInfo&) const = default;
};

}  // namespace tavrin
