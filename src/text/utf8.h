#pragma once
// Character-level views of UTF-8 text: limits and clean-up rules count Unicode scalar
// values, not bytes.

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrin::text {

// Calls `visit(code_point, bytes)` for each scalar value in order; a malformed byte
// sequence is skipped a byte at a time and not visited.
template <class Visit>
void for_each_scalar(std::string_view utf8, Visit&& visit);

// The first `count` scalar values of the text.
std::string take_chars(std::string_view utf8, std::size_t count);
// Unicode's White_Space property.
bool is_white_space(char32_t c);
// The text without white space at either end.
std::string_view trim_white_space(std::string_view utf8);

// Length of the well-formed sequence starting at `at` and its value; 0 when malformed.
std::size_t decode_scalar(std::string_view utf8, std::size_t at, char32_t& value);

template <class Visit>
void for_each_scalar(std::string_view utf8, Visit&& visit) {
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t value = 0;
    std::size_t length = decode_scalar(utf8, at, value);
    if (length == 0) {
      ++at;
      continue;
    }
    visit(value, utf8.substr(at, length));
    at += length;
  }
}

}  // namespace tavrin::text
