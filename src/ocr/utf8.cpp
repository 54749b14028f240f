/*
 * Converts between UTF-8 bytes and code points, putting U+FFFD in place of what is malformed, so
 * neither conversion reports failure. The separate validity check stops at the first bad sequence
 * and is what tells damaged input from a genuine U+FFFD.
 */
#include "ocr/utf8.h"

#include "text/utf8.h"

namespace tavrin {

std::u32string utf8_decode(std::string_view text) {
  std::u32string chars;
  chars.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    char32_t value = 0;
    const std::size_t length = text::decode_scalar(text, at, value);
    chars.push_back(length == 0 ? char32_t{0xFFFD} : value);
    // A failed decode has length 0; stepping one byte keeps the loop from stalling and retries at
    // the next byte.
    at += length == 0 ? 1 : length;
  }
  return chars;
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    char32_t value = 0;
    const std::size_t length = text::decode_scalar(text, at, value);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string utf8_encode(std::u32string_view chars) {
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) {
    // Surrogates and values past U+10FFFF have no UTF-8 form; replaced here, they take the
    // three-byte branch below.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // U+2013 becomes E2 80 93: top four bits, then six and six.
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace tavrin
