#pragma once
// UTF-8 to code points and back, for the name rules that look at characters rather than
// bytes. Malformed input decodes to U+FFFD per bad byte.

#include <string>
#include <string_view>

namespace tavrin {

std::u32string utf8_decode(std::string_view text);
std::string utf8_encode(std::u32string_view chars);
// Whether `text` is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

}  // namespace tavrin
