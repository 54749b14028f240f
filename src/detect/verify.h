#pragma once
// Verification of a resolved account: its profile (creation date, ban state) and its
// avatar picture, fetched in parallel through the look-up client's hosts and caches.
// Nothing here fails: a look-up that gives no answer leaves its fields empty.

#include <cstdint>
#include <optional>
#include <string>

#include "detect/lookup_client.h"
#include "detect/resolved_user.h"
#include "detect/user_profile.h"
#include "detect/verified_user.h"

namespace tavrin::detect {

inline constexpr std::string_view profile_label = "users.profile";
inline constexpr std::string_view avatar_path = "/v1/users/avatar-headshot";
inline constexpr std::string_view avatar_label = "thumbnails.avatar-headshot";

struct Verification {
  std::optional<std::string> avatar_url;
  std::optional<UserProfile> profile;

  bool operator==(const Verification&) const = default;
};

// Cached for 6 hours; an account the platform's own host does not know (404) is
// remembered as unknown for 5 minutes, other failures not at all.
std::optional<UserProfile> fetch_profile(LookupClient& client, std::uint64_t user_id);

// Cached for 30 minutes; a picture that is pending, blocked or absent is remembered as
// missing for 5 minutes; after a total failure nothing is remembered.
std::optional<std::string> fetch_avatar(LookupClient& client, std::uint64_t user_id);

// Both look-ups, in parallel when both need the network; returns when both have ended.
// A look-up that throws counts as no answer.
Verification verify_user(LookupClient& client, std::uint64_t user_id);

VerifiedUser build_verified_user(const ResolvedUser& user, const Verification& verification);

}  // namespace tavrin::detect
