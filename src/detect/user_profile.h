#pragma once

#include <optional>
#include <string>

namespace tavrin {

// The profile facts the name look-up does not give.
struct UserProfile {
  // Account creation date as the platform writes it (a timestamp text).
  std::optional<std::string> created;
  bool is_banned = false;

  bool operator==(const UserProfile&) const = default;
};

}  // namespace tavrin
