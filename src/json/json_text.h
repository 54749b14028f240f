#pragma once
// Writes JSON values as text. Files use the pretty form (every member and element on
// its own line, two blanks per level, "key": value, [] and {} when empty, UTF-8
// unescaped, no final line feed); replies and events use the compact form (no blanks).
// Numbers that hold exactly a float's value are written in the float's shortest form,
// other numbers in plain decimal; values that are not finite are written as null.

#include <nlohmann/json.hpp>
#include <string>

#include "error/app_error.h"

namespace tavrin::json {

// Fails (Runtime, with the writer's text) only for a string that is not valid UTF-8.
Result<std::string> pretty_text(const nlohmann::ordered_json& value);
Result<std::string> compact_text(const nlohmann::ordered_json& value);

}  // namespace tavrin::json
