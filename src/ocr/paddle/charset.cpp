#include "ocr/paddle/charset.h"

#include "text/utf8.h"

namespace tavrin::paddle {
namespace {

bool is_ascii_alnum(char32_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Blanks, punctuation and symbols: printable ASCII other than letters, digits, "_" and
// "@", and the Latin-1, general punctuation, symbol, box-drawing, CJK punctuation and
// full-width punctuation blocks. Letters of other scripts are not breaks: the recogniser
// reads a name's letter as one of them now and then, and the best name character of that
// step stands in for it.
bool is_word_break(char32_t c) {
  if (text::is_white_space(c)) return true;
  if (c < 0x80) return c > 0x20 && c < 0x7F && !is_ascii_alnum(c) && c != '_' && c != '@';
  return (c >= 0xA1 && c <= 0xBF) || c == 0xD7 || c == 0xF7 || (c >= 0x2010 && c <= 0x2BFF) ||
         (c >= 0x3000 && c <= 0x303F) || (c >= 0x3200 && c <= 0x33FF) || (c >= 0xFE30 && c <= 0xFE6F) ||
         (c >= 0xFF01 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF1F) || (c >= 0xFF3B && c <= 0xFF3E) || c == 0xFF40 ||
         (c >= 0xFF5B && c <= 0xFF65) || (c >= 0xFFE0 && c <= 0xFFEE);
}

}  // namespace

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t feed = text.find('\n', start);
    if (feed == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    std::size_t end = feed;
    if (end > start && text[end - 1] == '\r') --end;
    lines.emplace_back(text.substr(start, end - start));
    start = feed + 1;
  }
  return lines;
}

std::vector<std::string> build_charset(std::string_view charset_text) {
  std::vector<std::string> charset{""};
  for (auto& line : split_lines(charset_text)) charset.push_back(std::move(line));
  charset.emplace_back(" ");
  return charset;
}

std::vector<bool> allowed_class_mask(const std::vector<std::string>& charset, std::string_view allowed) {
  const std::u32string allowed_chars = text::utf8_decode(allowed, text::Malformed::Replace);
  std::vector<bool> mask(charset.size(), false);
  for (std::size_t i = 0; i < charset.size(); ++i) {
    if (i == 0) {
      mask[i] = true;
      continue;
    }
    const std::u32string chars = text::utf8_decode(charset[i], text::Malformed::Replace);
    mask[i] = chars.size() == 1 && allowed_chars.find(chars[0]) != std::u32string::npos;
  }
  return mask;
}

std::vector<bool> word_break_mask(const std::vector<std::string>& charset) {
  std::vector<bool> mask(charset.size(), false);
  for (std::size_t i = 1; i < charset.size(); ++i) {
    const std::u32string chars = text::utf8_decode(charset[i], text::Malformed::Replace);
    mask[i] = chars.size() == 1 && is_word_break(chars[0]);
  }
  return mask;
}

}  // namespace tavrin::paddle
