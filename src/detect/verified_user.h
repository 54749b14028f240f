#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavrin {

// The player a capture resolved to, as the overlay and the history show it.
// JSON keys: id, name, displayName, hasVerifiedBadge, avatarUrl, created, isBanned.
struct VerifiedUser {
  std::uint64_t id = 0;
  std::string name;
  // The platform's name when the platform gives no display name.
  std::string display_name;
  bool has_verified_badge = false;
  std::optional<std::string> avatar_url;
  std::optional<std::string> created;
  bool is_banned = false;

  bool operator==(const VerifiedUser&) const = default;
};

}  // namespace tavrin
