#pragma once
// The game platform's look-up client: the HTTPS client, the host order and the three
// expiring caches. One per process, shared by every capture and both verification
// threads.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "cache/ttl_cache.h"
#include "detect/lookup_hosts.h"
#include "detect/resolved_user.h"
#include "detect/user_profile.h"
#include "platform/https_client.h"

namespace tavrin::detect {

namespace lifetimes {
using std::chrono::seconds;
inline constexpr seconds found_name{900};
inline constexpr seconds missing_name{300};
inline constexpr seconds profile{21600};
inline constexpr seconds missing_profile{300};
inline constexpr seconds avatar{1800};
inline constexpr seconds missing_avatar{300};
}  // namespace lifetimes

// Name cache: lower-case name to the account, or a "no such account" mark.
using NameCache = cache::TtlCache<std::string, std::optional<ResolvedUser>>;
// Avatar cache: user id to the picture address, or a "no picture" mark.
using AvatarCache = cache::TtlCache<std::uint64_t, std::optional<std::string>>;
// Profile cache: user id to the profile, or an "unknown account" mark.
using ProfileCache = cache::TtlCache<std::uint64_t, std::optional<UserProfile>>;

}  // namespace tavrin::detect

namespace tavrin {

class LookupClient {
 public:
  static constexpr std::size_t name_capacity = 512;
  static constexpr std::size_t avatar_capacity = 256;
  static constexpr std::size_t profile_capacity = 256;

  LookupClient(std::shared_ptr<platform::HttpsClient> http, detect::LookupHosts hosts,
               cache::MonotonicClock clock = cache::system_monotonic_clock());

  LookupClient(const LookupClient&) = delete;
  LookupClient& operator=(const LookupClient&) = delete;

  detect::NameCache& names() { return names_; }
  detect::AvatarCache& avatars() { return avatars_; }
  detect::ProfileCache& profiles() { return profiles_; }
  platform::HttpsClient& http() { return *http_; }
  const detect::LookupHosts& hosts() const { return hosts_; }

 private:
  detect::NameCache names_;
  detect::AvatarCache avatars_;
  detect::ProfileCache profiles_;
  std::shared_ptr<platform::HttpsClient> http_;
  detect::LookupHosts hosts_;
};

}  // namespace tavrin
