#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavrin {

// One remembered player of the capture history.
struct HistoryEntry {
  // The username in ASCII lower case: the entry's identity.
  std::string id;
  std::string username;
  std::optional<std::string> display_name;
  std::optional<std::uint64_t> user_id;
  std::optional<std::string> avatar_url;
  bool has_verified_badge = false;
  bool is_banned = false;
  // Account creation date as the platform gives it.
  std::optional<std::string> created;
  // The name was resolved to a platform user.
  bool verified = false;
  float score = 0.0f;
  // How many captures produced this id.
  std::uint32_t captures = 0;
  // Unix time in seconds.
  std::uint64_t first_seen = 0;
  std::uint64_t last_seen = 0;

  bool operator==(const HistoryEntry&) const = default;
};

}  // namespace tavrin
