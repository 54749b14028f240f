/*
 * Strips control characters from a notification's texts and cuts each to its own limit; an empty
 * title rejects the whole notification, while an empty body or source only becomes absent.
 */
#include "notify/notification_text.h"

#include "text/utf8.h"

namespace tavrin::notify {
namespace {

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

std::optional<std::string> cleaned_or_absent(std::optional<std::string_view> text, std::size_t limit) {
  if (!text) return std::nullopt;
  std::string cleaned = clean_text(*text, limit);
  if (cleaned.empty()) return std::nullopt;
  return cleaned;
}

}  // namespace

std::string clean_text(std::string_view text, std::size_t limit) {
  std::string out;
  std::size_t kept = 0;
  text::for_each_scalar(text, text::Malformed::Skip, [&](char32_t c, std::string_view bytes) {
    // The limit counts kept characters, not bytes, and neither control characters nor malformed
    // UTF-8 use it up: with a limit of 2, "a", a line feed and "bc" give "ab".
    if (kept == limit || is_control(c)) return;
    out.append(bytes);
    ++kept;
  });
  return out;
}

std::optional<NotificationTexts> clean_notification(std::string_view title, std::optional<std::string_view> body,
                                                    std::optional<std::string_view> source) {
  std::string clean_title = clean_text(title, title_limit);
  if (clean_title.empty()) return std::nullopt;
  return NotificationTexts{std::move(clean_title), cleaned_or_absent(body, body_limit),
                           cleaned_or_absent(source, source_limit)};
}

}  // namespace tavrin::notify
