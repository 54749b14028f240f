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
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

bool holds_float_exactly(double value) {
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return false;
  const auto narrowed = static_cast<float>(value);
  return std::isfinite(narrowed) && static_cast<double>(narrowed) == value;
}

nlohmann::ordered_json shortest_float_number(float value) {
  if (!std::isfinite(value)) return nullptr;
  char text[32];
  auto end = std::to_chars(std::begin(text), std::end(text), value).ptr;
  auto number = nlohmann::ordered_json::parse(std::string(text, end));
  if (number.is_number_integer()) return static_cast<double>(value);
  return number;
}

}  // namespace tavrin::json
