#pragma once
// The one rounding rule of the reading pipeline: half away from zero, NaN to 0, and
// saturation at the target type's range.

#include <cmath>
#include <cstdint>
#include <limits>

namespace tavrin::paddle {

template <class Int>
Int round_saturating(float value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(static_cast<double>(value));
  if (rounded <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  if (rounded >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  return static_cast<Int>(rounded);
}

inline std::uint32_t round_to_u32(float value) { return round_saturating<std::uint32_t>(value); }
inline std::int32_t round_to_i32(float value) { return round_saturating<std::int32_t>(value); }

}  // namespace tavrin::paddle
