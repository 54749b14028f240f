#pragma once

#include <string>
#include <string_view>

namespace tavrin::diagnostics {

// The text in double quotes, with quotes, backslashes and control characters escaped
// (\" \\ \n \r \t, other controls as \u{XX}). Used for quoted log fields and Debug forms.
std::string quoted(std::string_view text);

}  // namespace tavrin::diagnostics
