#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace tavrin::pipeline {

// Rounds half away from zero and clamps to the 32-bit signed range; NaN becomes 0.
inline std::int32_t round_to_pixel(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  if (rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(rounded);
}

}  // namespace tavrin::pipeline
