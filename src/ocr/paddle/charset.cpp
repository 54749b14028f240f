#include "ocr/paddle/charset.h"

#include "text/utf8.h"

namespace tavrin::paddle {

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

}  // namespace tavrin::paddle
