/*
 * Folds ASCII case byte by byte without consulting the locale, so the bytes of multi-byte UTF-8
 * characters pass through unchanged.
 */
#pragma once

#include <string>
#include <string_view>

namespace tavrin::detect {

// Only A-Z change; every other byte stays as it is.
inline std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

inline bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  // Folding never changes a length, so unequal sizes settle the answer, and b[i] below stays in
  // range.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace tavrin::detect
