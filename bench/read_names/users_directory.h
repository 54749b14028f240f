#pragma once
// The players that exist, read from a file (one user name a line, the id of a player is
// its line number), and an in-process host that answers the platform's users and
// thumbnails requests from them as the platform does: names matched ignoring case, the
// file's spelling returned, a profile and an avatar for each player.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "detect/lookup_hosts.h"
#include "platform/https_client.h"

namespace tavrin::bench {

struct DirectoryUser {
  std::uint64_t id = 0;
  std::string name;
};

class UsersDirectory {
 public:
  // None when the file cannot be read.
  static std::optional<UsersDirectory> read(const std::filesystem::path& file);

  std::size_t size() const { return users_.size(); }
  const DirectoryUser* find(std::string_view name) const;

  // Answers the batch name look-up, the profile and the avatar requests on every host
  // of `hosts` (from a copy of this directory); anything else fails as a transport error.
  std::shared_ptr<platform::HttpsClient> host(const detect::LookupHosts& hosts) const;

 private:
  std::vector<DirectoryUser> users_;
  std::unordered_map<std::string, std::size_t> by_lower_name_;
};

}  // namespace tavrin::bench
