#pragma once
// Character-level views of UTF-8 text: limits, clean-up and the name rules count Unicode
// scalar values, not bytes. Every reader here says what a malformed byte becomes.

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrin::text {

enum class Malformed {
  // Dropped, a byte at a time: limits and clean-up of text given by pages and peers.
  Skip,
  // Read as U+FFFD, one per byte: what OCR reads keeps a mark where a byte was bad.
  Replace,
};

// Calls `visit(code_point, bytes)` for each scalar value in order, `bytes` being its
// sequence in `utf8`; a malformed byte is skipped, or visited as U+FFFD with that byte.
template <class Visit>
void for_each_scalar(std::string_view utf8, Malformed malformed, Visit&& visit);

// The text as code points.
std::u32string utf8_decode(std::string_view utf8, Malformed malformed);
// Code points as UTF-8; a surrogate or a value past U+10FFFF becomes U+FFFD.
std::string utf8_encode(std::u32string_view chars);
// Whether `text` is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

// The first `count` scalar values of the text, malformed bytes skipped.
std::string take_chars(std::string_view utf8, std::size_t count);
// The text cut to at most `max_bytes`, at a character boundary: a character the limit
// falls inside is left out whole.
std::string_view cut_to_bytes(std::string_view utf8, std::size_t max_bytes);
// Unicode's White_Space property.
bool is_white_space(char32_t c);
// The text without white space at either end; a malformed byte is not white space.
std::string_view trim_white_space(std::string_view utf8);

// Length of the well-formed sequence starting at `at` and its value; 0 when malformed.
std::size_t decode_scalar(std::string_view utf8, std::size_t at, char32_t& value);

template <class Visit>
void for_each_scalar(std::string_view utf8, Malformed malformed, Visit&& visit) {
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t value = 0;
    std::size_t length = decode_scalar(utf8, at, value);
    if (length == 0) {
      if (malformed == Malformed::Replace) visit(char32_t{0xFFFD}, utf8.substr(at, 1));
      ++at;
      continue;
    }
    visit(value, utf8.substr(at, length));
    at += length;
  }
}

}  // namespace tavrin::text
