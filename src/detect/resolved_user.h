#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavrin {

// One answer of the platform's batch name look-up: an account that exists.
struct ResolvedUser {
  std::uint64_t id = 0;
  // The name as the platform writes it.
  std::string name;
  std::optional<std::string> display_name;
  bool has_verified_badge = false;
  // The name as it was asked for; absent in some replies.
  std::optional<std::string> requested_username;

  bool operator==(const ResolvedUser&) const = default;
};

}  // namespace tavrin
