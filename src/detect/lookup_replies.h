#pragma once
// Strict readers of the three replies of the platform's hosts. A missing required field,
// a value of the wrong type or a known key given twice makes the whole reply
// undecodable; keys they do not know are ignored. So does a value no platform writes: a
// user id above 2^53 - 1, a display name over 50 characters, a requested name over 20, a
// creation date that is not a timestamp, an avatar address over 2,048 bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tl/expected.hpp>
#include <vector>

#include "detect/lookup_error.h"
#include "detect/resolved_user.h"
#include "detect/user_profile.h"

namespace tavrin::detect {

enum class ThumbnailState { Completed, Pending, Blocked, Other };

struct Thumbnail {
  std::uint64_t target_id = 0;
  ThumbnailState state = ThumbnailState::Other;
  std::optional<std::string> image_url;

  bool operator==(const Thumbnail&) const = default;
};

// {"data": [ResolvedUser...]}, the reply to a batch that asked for `requested`; no "data"
// reads as an empty list. An answer also needs an id above 0 and a name that is a valid
// user name and one of `requested` ignoring ASCII case: a host that answers with another
// name (or none) is not believed at all, and the reply is undecodable.
tl::expected<std::vector<ResolvedUser>, LookupError> read_resolved_users(std::string_view body,
                                                                         const std::vector<std::string>& requested);

// {"created": text or null, "isBanned": bool}; both may be missing.
tl::expected<UserProfile, LookupError> read_user_profile(std::string_view body);

// {"data": [Thumbnail...]}; no "data" reads as an empty list.
tl::expected<std::vector<Thumbnail>, LookupError> read_thumbnails(std::string_view body);

}  // namespace tavrin::detect
