#pragma once
// A local HTTPS fake of the game platform's hosts (tests/support/fake_https_hosts.py):
// four ports on 127.0.0.1, one per host role, a certificate from a CA made at start,
// replies scripted per route and every request recorded. Stops with this object (and by
// itself after a bounded lifetime).

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "detect/lookup_hosts.h"

namespace tavrin::testing {

struct FakeReply {
  int status = 200;
  std::string body;
  // The body is sent this many times over (a huge reply without a huge script).
  std::size_t repeat = 1;
  int delay_ms = 0;
  // Close the connection instead of answering.
  bool drop = false;
  // Announce the whole body, send only this many bytes.
  std::optional<std::size_t> truncate_to;
};

struct RecordedRequest {
  std::string host;
  std::string method;
  std::string path;
  // The raw query text, in the order sent.
  std::string query;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first header of that name (case-insensitive), empty when absent.
  std::string header(std::string_view name) const;
};

// Host role names.
inline constexpr std::string_view mirror_users = "mirror_users";
inline constexpr std::string_view platform_users = "platform_users";
inline constexpr std::string_view mirror_thumbnails = "mirror_thumbnails";
inline constexpr std::string_view platform_thumbnails = "platform_thumbnails";

class FakeHosts {
 public:
  FakeHosts();
  ~FakeHosts();
  FakeHosts(const FakeHosts&) = delete;
  FakeHosts& operator=(const FakeHosts&) = delete;

  std::string base(std::string_view host) const;
  const std::filesystem::path& ca_file() const { return ca_file_; }
  detect::LookupHosts lookup_hosts() const;

  // Request n on the route gets replies[min(n, size - 1)]. Unscripted routes answer 404.
  void route(std::string_view host, std::string_view method, std::string_view path, std::vector<FakeReply> replies);
  std::vector<RecordedRequest> requests();
  void reset();

 private:
  std::string command(const std::string& line);

  std::filesystem::path folder_;
  std::filesystem::path ca_file_;
  std::map<std::string, int, std::less<>> ports_;
  pid_t pid_ = -1;
  int to_server_ = -1;
  int from_server_ = -1;
  std::string pending_;
};

}  // namespace tavrin::testing
