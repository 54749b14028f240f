/*
 * Tests whether a text has the form of a user name, from its length and characters alone.
 */
#pragma once
// INTERIM: replaced by ocr/username.h once it is on main.

#include <string_view>

namespace tavrin::detect::interim {

// "a_b" passes; "123", "_ab" and "a_b_c" fail. The length test comes first because front() and
// back() need a text that is not empty.
inline bool looks_like_username(std::string_view text) {
  if (text.size() < 3 || text.size() > 20) return false;
  if (text.front() == '_' || text.back() == '_') return false;
  int underscores = 0;
  bool letter = false;
  for (char c : text) {
    const bool is_letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool is_digit = c >= '0' && c <= '9';
    if (c == '_') ++underscores;
    else if (!is_letter && !is_digit) return false;
    letter = letter || is_letter;
  }
  return underscores <= 1 && letter;
}

}  // namespace tavrin::detect::interim
