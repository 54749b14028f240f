/*
 * Fills ordered JSON objects key by key, passing the scale factor through its shortest decimal
 * text so that widening to double adds no stray digits.
 */
#include "capture/geometry_json.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace tavrin {

double shortest_float_value(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminating null, which strtod needs, so the text is copied into a string
  // first.
  return std::strtod(std::string(buffer, result.ptr).c_str(), nullptr);
}

void to_json(nlohmann::ordered_json& json, const Rect& rect) {
  json = nlohmann::ordered_json::object();
  json["x"] = rect.x;
  json["y"] = rect.y;
  json["width"] = rect.width;
  json["height"] = rect.height;
}

void to_json(nlohmann::ordered_json& json, const DisplayInfo& display) {
  json = nlohmann::ordered_json::object();
  json["id"] = display.id;
  json["bounds"] = display.bounds;
  json["scaleFactor"] = shortest_float_value(display.scale_factor);
  json["isPrimary"] = display.is_primary;
}

}  // namespace tavrin
