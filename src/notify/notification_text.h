#pragma once
// The cleaned texts of one desktop notification.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::notify {

inline constexpr std::size_t title_limit = 120;
inline constexpr std::size_t body_limit = 300;
inline constexpr std::size_t source_limit = 100;

// Drops control characters (U+0000-U+001F, U+007F-U+009F) and keeps the first `limit`
// of the remaining characters.
std::string clean_text(std::string_view text, std::size_t limit);

struct NotificationTexts {
  std::string title;
  std::optional<std::string> body;    // never empty
  std::optional<std::string> source;  // never empty
};

// Nothing when the title is empty after cleaning: then no notification is shown.
std::optional<NotificationTexts> clean_notification(std::string_view title, std::optional<std::string_view> body,
                                                    std::optional<std::string_view> source);

}  // namespace tavrin::notify
