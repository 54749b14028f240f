/*
 * Turns 32-bit floats into JSON numbers, or null when not finite, and into short decimal text.
 */
#include "json/float_number.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tavrin::json {

nlohmann::ordered_json float_value(float value) {
  if (!std::isfinite(value)) return nullptr;
  return static_cast<double>(value);
}

std::string float_text(float value) {
  char buffer[32];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, written.ptr);
  // "2" becomes "2.0", while "0.82" and "1e-05" already show they are not integers.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

bool holds_float_exactly(double value) {
  // The range is checked before the cast, which is undefined for a double beyond float's range.
  // 0.5 passes, but the double 0.1 changes on the round trip and does not.
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return false;
  const auto narrowed = static_cast<float>(value);
  return std::isfinite(narrowed) && static_cast<double>(narrowed) == value;
}

nlohmann::ordered_json shortest_float_number(float value) {
  if (!std::isfinite(value)) return nullptr;
  // float_text keeps a whole value a floating-point number ("2.0" parses as 2.0, not 2).
  return nlohmann::ordered_json::parse(float_text(value));
}

}  // namespace tavrin::json
