#pragma once
// Character-level text rules for normalising user text held as UTF-8: a character is a
// Unicode scalar value, never part of one. A byte that does not begin a well-formed
// sequence counts as one character on its own, so no cut ever splits a sequence.

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrin::unicode {

struct DecodedChar {
  char32_t value;  // U+FFFD for a malformed byte
  std::size_t size;
};

// The character starting at `at` (which must be inside `text`).
DecodedChar decode_at(std::string_view text, std::size_t at);

std::size_t count_chars(std::string_view text);

// The longest prefix holding at most `limit` characters.
std::string_view first_chars(std::string_view text, std::size_t limit);

// Unicode White_Space (tab to carriage return, space, U+0085, U+00A0, U+1680,
// U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
bool is_white_space(char32_t c);

// General category Cc: U+0000 to U+001F and U+007F to U+009F.
bool is_control(char32_t c);

// Without white space at either end.
std::string_view trim_white_space(std::string_view text);

bool contains_control(std::string_view text);
std::string without_controls(std::string_view text);

}  // namespace tavrin::unicode
