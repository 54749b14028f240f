// The three readers of the platform's replies take whatever a host sends. For the batch
// reply, the input's first line lists the names that were asked for (comma-separated) and
// the rest is the body, so the check of answered names against asked names is reached too.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "detect/lookup_replies.h"

namespace {

std::vector<std::string> split_names(std::string_view line) {
  std::vector<std::string> names;
  while (!line.empty()) {
    const std::size_t comma = line.find(',');
    names.emplace_back(line.substr(0, comma));
    if (comma == std::string_view::npos) break;
    line.remove_prefix(comma + 1);
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  const std::string_view body = newline == std::string_view::npos ? input : input.substr(newline + 1);
  const std::vector<std::string> requested = newline == std::string_view::npos
                                                 ? std::vector<std::string>{"Builderman42"}
                                                 : split_names(input.substr(0, newline));
  (void)tavrin::detect::read_resolved_users(body, requested);
  (void)tavrin::detect::read_user_profile(input);
  (void)tavrin::detect::read_thumbnails(input);
  return 0;
}
