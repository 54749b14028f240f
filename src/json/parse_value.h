#pragma once
// Parses JSON text that comes from outside (a page's message, a launch handed over) into a
// value that the rest of the program may copy, compare and write: nlohmann's own
// copying and writing recurse once per level, so nesting is bounded while parsing.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

#include "error/app_error.h"
#include "json/parse_document.h"

namespace tavrin::json {

// One JSON value with at most `max_depth` levels of arrays and objects. Fails (Runtime)
// with the parser's text, or "nesting deeper than N levels". A deeper value is never
// built in memory: the parser only reads past it.
Result<nlohmann::json> parse_value(std::string_view text, std::size_t max_depth = max_nesting_depth);

}  // namespace tavrin::json
