#include "text/utf8.h"

namespace tavrin::text {

std::size_t decode_scalar(std::string_view utf8, std::size_t at, char32_t& value) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  unsigned char lead = byte(at);
  std::size_t length;
  char32_t minimum;
  if (lead < 0x80) {
    value = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, minimum = 0x80, value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, minimum = 0x800, value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, minimum = 0x10000, value = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > utf8.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    value = value << 6 | (byte(at + i) & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

std::string take_chars(std::string_view utf8, std::size_t count) {
  std::string out;
  std::size_t taken = 0;
  for_each_scalar(utf8, [&](char32_t, std::string_view bytes) {
    if (taken < count) out.append(bytes), ++taken;
  });
  return out;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view utf8) {
  std::size_t first = utf8.size(), end = 0;
  std::size_t at = 0;
  while (at < utf8.size()) {
    char32_t value = 0;
    std::size_t length = decode_scalar(utf8, at, value);
    if (length == 0) length = 1, value = 0xFFFD;
    if (!is_white_space(value)) {
      if (first == utf8.size()) first = at;
      end = at + length;
    }
    at += length;
  }
  if (first == utf8.size()) return {};
  return utf8.substr(first, end - first);
}

}  // namespace tavrin::text
