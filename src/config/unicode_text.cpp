/*
 * Counts, cuts, trims and filters UTF-8 text by code point. Every loop steps with decode_at, which
 * returns a value and the number of bytes to advance. Malformed input yields U+FFFD with size 1,
 * so the loops always move forward and never split a well-formed character.
 */
#include "config/unicode_text.h"

namespace tavrin::unicode {
namespace {

constexpr char32_t replacement = 0xFFFD;

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

// `at` must be below text.size(). For the bytes E2 82 AC the lead gives 2, the next byte 0x82 and
// the last 0x20AC, with size 3.
DecodedChar decode_at(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1};
  std::size_t size = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2, value = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3, value = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return {replacement, 1};
  }
  if (at + size > text.size()) return {replacement, 1};
  for (std::size_t i = 1; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (!is_continuation(byte)) return {replacement, 1};
    value = (value << 6) | (byte & 0x3F);
  }
  // Rejects overlong forms, surrogates and values past the Unicode range: E0 80 80 decodes to 0,
  // below 0x800, and F4 90 80 80 to 0x110000.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {replacement, 1};
  return {value, size};
}

std::size_t count_chars(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); at += decode_at(text, at).size) ++count;
  return count;
}

// The limit counts code points, not bytes: 2 characters of "é€a" are 5 bytes. The result is a view
// into `text` and lives no longer than its storage.
std::string_view first_chars(std::string_view text, std::size_t limit) {
  std::size_t at = 0;
  for (std::size_t count = 0; at < text.size() && count < limit; ++count) at += decode_at(text, at).size;
  return text.substr(0, at);
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Tab, line feed and U+0085 count as controls here and also as white space above.
bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto c = decode_at(text, begin);
    if (!is_white_space(c.value)) break;
    begin += c.size;
  }
  // Walk forward to find the end of the last character that is not white space.
  std::size_t end = begin;
  for (std::size_t at = begin; at < text.size();) {
    const auto c = decode_at(text, at);
    at += c.size;
    // White space between words is kept, because a later visible character moves `end` past it.
    if (!is_white_space(c.value)) end = at;
  }
  return text.substr(begin, end - begin);
}

bool contains_control(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto c = decode_at(text, at);
    if (is_control(c.value)) return true;
    at += c.size;
  }
  return false;
}

std::string without_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto c = decode_at(text, at);
    // Copies the original bytes, so a malformed byte stays as it was and does not become U+FFFD.
    if (!is_control(c.value)) out.append(text.substr(at, c.size));
    at += c.size;
  }
  return out;
}

}  // namespace tavrin::unicode
