#pragma once
// JSON forms of the geometry records, keys in their fixed order:
// Rect {"x", "y", "width", "height"}, DisplayInfo {"id", "bounds", "scaleFactor", "isPrimary"}.

#include <nlohmann/json.hpp>

#include "image/rect.h"
#include "platform/display_info.h"

namespace tavrin {

nlohmann::ordered_json rect_json(const Rect& rect);

// The scale factor in its shortest form (1.0, 1.25).
nlohmann::ordered_json display_info_json(const DisplayInfo& display);

}  // namespace tavrin
