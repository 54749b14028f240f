/*
 * Builds each object from a braced list of key and value pairs, which ordered_json keeps in the
 * written order, with the rectangle nested inside the display's object.
 */
#include "capture/display_info_json.h"

#include "json/float_number.h"

namespace tavrin {

using Json = nlohmann::ordered_json;

Json rect_json(const Rect& rect) {
  return Json{{"x", rect.x}, {"y", rect.y}, {"width", rect.width}, {"height", rect.height}};
}

Json display_info_json(const DisplayInfo& display) {
  return Json{{"id", display.id},
              {"bounds", rect_json(display.bounds)},
              {"scaleFactor", json::shortest_float_number(display.scale_factor)},
              {"isPrimary", display.is_primary}};
}

}  // namespace tavrin
