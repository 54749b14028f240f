#include "json/parse_value.h"

#include <exception>
#include <string>

namespace tavrin::json {

Result<nlohmann::json> parse_value(std::string_view text, std::size_t max_depth) {
  using Json = nlohmann::json;
  bool too_deep = false;
  // `depth` counts the containers around the one that starts; a value refused here is
  // discarded with everything inside it, and the parse goes on to the end of the text.
  auto bound = [&](int depth, Json::parse_event_t event, Json& /*parsed*/) {
    const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    if (opens && static_cast<std::size_t>(depth) >= max_depth) too_deep = true;
    return !too_deep;
  };
  try {
    Json value = Json::parse(text.begin(), text.end(), bound, /*allow_exceptions=*/true);
    if (too_deep) return fail(AppError::runtime("nesting deeper than " + std::to_string(max_depth) + " levels"));
    return value;
  } catch (const std::exception& e) {
    std::string reason = e.what();
    // "[json.exception.parse_error.101] parse error at ..." without the id.
    if (const auto id_end = reason.find("] "); reason.starts_with('[') && id_end != std::string::npos) {
      reason.erase(0, id_end + 2);
    }
    return fail(AppError::runtime(reason));
  }
}

}  // namespace tavrin::json
