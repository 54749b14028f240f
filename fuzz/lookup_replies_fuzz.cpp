// The three readers of the platform's replies take whatever a host sends.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "detect/lookup_replies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  (void)tavrin::detect::read_resolved_users(body);
  (void)tavrin::detect::read_user_profile(body);
  (void)tavrin::detect::read_thumbnails(body);
  return 0;
}
