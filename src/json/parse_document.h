#pragma once

#include <cstddef>
#include <string_view>

#include "error/app_error.h"
#include "json/document.h"

namespace tavrin::json {

// Nesting deeper than this is refused, so that no reader recurses without bound.
inline constexpr std::size_t max_nesting_depth = 128;

// Parses one JSON value; only white space may follow it (a NUL byte is no end). A UTF-8
// byte-order mark before it is skipped. Strings must be valid UTF-8.
// Nesting deeper than `max_depth` levels is refused. Fails (Runtime) with a text naming
// the line and column.
Result<Node> parse_document(std::string_view text, std::size_t max_depth = max_nesting_depth);

}  // namespace tavrin::json
