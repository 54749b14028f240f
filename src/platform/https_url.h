#pragma once

#include <string_view>

#include "text/ascii_case.h"

namespace tavrin::platform {

// Whether `url` starts with the https scheme (the scheme's letters in any case).
inline bool is_https_url(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  return url.size() >= scheme.size() && text::equal_ignoring_ascii_case(url.substr(0, scheme.size()), scheme);
}

}  // namespace tavrin::platform
