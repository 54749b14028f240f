#pragma once
// JSON forms of the geometry records, keys in their fixed order:
// Rect {"x", "y", "width", "height"}, DisplayInfo {"id", "bounds", "scaleFactor", "isPrimary"}.

#include <nlohmann/json.hpp>

#include "capture/display_info.h"
#include "capture/rect.h"

namespace tavrin {

void to_json(nlohmann::ordered_json& json, const Rect& rect);
void to_json(nlohmann::ordered_json& json, const DisplayInfo& display);

// A 32-bit float as the JSON number that prints in its shortest form (1.1, not
// 1.100000023841858).
double shortest_float_value(float value);

}  // namespace tavrin
