/*
 * Converts between UTF-8 and code points, and cuts or trims text without splitting a character.
 * Decoding and validation rest on one strict decoder that reports malformed input as length 0; the
 * encoder applies the same limits in the other direction.
 */
#include "text/utf8.h"

namespace tavrin::text {

// Needs at to be inside the text. The lead byte gives the length and the first bits, and each
// continuation byte adds six more: E2 82 AC goes 0x2, 0x82, 0x20AC and returns 3. On a return of
// 0, value may hold a partial result.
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
  // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80. Surrogates and values past
  // 0x10FFFF are refused as well.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

std::u32string utf8_decode(std::string_view utf8, Malformed malformed) {
  std::u32string chars;
  chars.reserve(utf8.size());
  for_each_scalar(utf8, malformed, [&](char32_t c, std::string_view) { chars.push_back(c); });
  return chars;
}

std::string utf8_encode(std::u32string_view chars) {
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) {
    // Surrogates and values out of range become U+FFFD, so the output is valid UTF-8 whatever
    // comes in.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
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

bool is_valid_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    char32_t value = 0;
    const std::size_t length = decode_scalar(text, at, value);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string take_chars(std::string_view utf8, std::size_t count) {
  std::string out;
  std::size_t taken = 0;
  for_each_scalar(utf8, Malformed::Skip, [&](char32_t, std::string_view bytes) {
    // The walk goes on after the count is reached, but appends nothing more.
    if (taken < count) out.append(bytes), ++taken;
  });
  return out;
}

std::string_view cut_to_bytes(std::string_view utf8, std::size_t max_bytes) {
  if (utf8.size() <= max_bytes) return utf8;
  // Back over the continuation bytes (10xxxxxx) of the character the cut falls inside; a
  // sequence is at most four bytes long.
  std::size_t cut = max_bytes;
  // Reading utf8[cut] is in range because the text is longer than max_bytes. For 61 E2 82 AC cut
  // at 3, the loop steps back over AC and 82 to the lead byte at 1, leaving just 61.
  for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80; ++back) --cut;
  return utf8.substr(0, cut);
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view utf8) {
  // A first equal to the size means that no visible character has been found yet.
  std::size_t first = utf8.size(), end = 0;
  for_each_scalar(utf8, Malformed::Replace, [&](char32_t value, std::string_view bytes) {
    if (is_white_space(value)) return;
    // The offset is a pointer difference, so bytes must be a view into utf8. For " a b " first
    // becomes 1 and end finishes at 4, giving "a b" with the inner space kept.
    const auto at = static_cast<std::size_t>(bytes.data() - utf8.data());
    if (first == utf8.size()) first = at;
    end = at + bytes.size();
  });
  if (first == utf8.size()) return {};
  return utf8.substr(first, end - first);
}

}  // namespace tavrin::text
