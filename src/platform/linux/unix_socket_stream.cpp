/*
 * Connects to a named socket in the first folder that has an acceptable one and wraps it as a
 * stream. Each candidate goes through the address, the file's owner, the connection and the peer's
 * user; a failure at one step gives null, and the connector moves on to the next folder. Reads are
 * bounded by a deadline passed with each call, blocking sends by a time limit set once after
 * connecting.
 */
#include "platform/linux/unix_socket_stream.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/linux/file_descriptor.h"
#include "platform/linux/unix_socket.h"

namespace tavrin::platform::linux_desktop {
namespace {

// A write that cannot go through within this time counts as a closed peer.
constexpr std::chrono::seconds send_timeout{3};

class UnixSocketStream final : public LocalStream {
 public:
  explicit UnixSocketStream(int fd) : fd_(fd) {}

  bool write_all(std::span<const std::uint8_t> bytes) override { return send_all(fd_.get(), std::as_bytes(bytes)); }

  tl::expected<std::size_t, StreamFailure> read_some(std::span<std::uint8_t> into, Deadline deadline) override {
    for (;;) {
      // Rounded up, so that a remaining 0.4 ms waits 1 ms instead of becoming 0 and spinning. The
      // time left is worked out anew each round, so retries do not extend the deadline; a deadline
      // already past polls once without waiting.
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd watched{.fd = fd_.get(), .events = POLLIN, .revents = 0};
      int ready = ::poll(&watched, 1, static_cast<int>(std::max<std::int64_t>(0, left.count())));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return tl::unexpected(StreamFailure::Closed);
      if (ready == 0) {
        if (std::chrono::steady_clock::now() >= deadline) return tl::unexpected(StreamFailure::TimedOut);
        continue;
      }
      // Should poll report data that is no longer there, MSG_DONTWAIT keeps recv from blocking
      // past the deadline, and EAGAIN leads back to poll. The span needs room for at least one
      // byte, since a result of 0 counts as a closed peer.
      ssize_t got = ::recv(fd_.get(), into.data(), into.size(), MSG_DONTWAIT);
      if (got > 0) return static_cast<std::size_t>(got);
      if (got == 0) return tl::unexpected(StreamFailure::Closed);
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return tl::unexpected(StreamFailure::Closed);
    }
  }

 private:
  FileDescriptor fd_;
};

bool owned_socket(const std::filesystem::path& path) {
  struct stat info {};
  // lstat examines the name itself, so a symbolic link is refused even if it leads to a socket of
  // this user.
  if (::lstat(path.c_str(), &info) != 0) return false;
  return S_ISSOCK(info.st_mode) && info.st_uid == ::geteuid();
}

std::unique_ptr<LocalStream> connect_path(const std::filesystem::path& path) {
  auto address = socket_address(path);
  if (!address || !owned_socket(path)) return nullptr;

  FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return nullptr;
  int rc;
  do {
    rc = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
  } while (rc != 0 && errno == EINTR);
  // The owner check looked at the path before connecting; this one asks about the connection
  // actually made. An unknown peer is nullopt, which compares unequal and is refused as well.
  if (rc != 0 || peer_user(fd.get()) != ::geteuid()) return nullptr;
  set_send_timeout(fd.get(), send_timeout);
  return std::make_unique<UnixSocketStream>(fd.release());
}

void add_folder_from(const char* variable, std::vector<std::filesystem::path>& folders, const char* below = nullptr) {
  const char* value = std::getenv(variable);
  // An unset, empty or relative value adds nothing, so the search does not depend on the working
  // directory.
  if (!value || *value != '/') return;
  std::filesystem::path folder(value);
  if (below) folder /= below;
  // Paths are compared as written: "/var/tmp" from two variables is tried once, but "/var/tmp/"
  // counts as another folder.
  if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(std::move(folder));
}

}  // namespace

std::unique_ptr<LocalStream> UnixSocketConnector::connect(std::string_view name) {
  for (const auto& folder : folders_) {
    if (auto stream = connect_path(folder / name)) return stream;
  }
  return nullptr;
}

std::vector<std::filesystem::path> discord_socket_folders() {
  std::vector<std::filesystem::path> folders;
  add_folder_from("XDG_RUNTIME_DIR", folders);
  add_folder_from("XDG_RUNTIME_DIR", folders, "app/com.discordapp.Discord");
  add_folder_from("TMPDIR", folders);
  add_folder_from("TMP", folders);
  add_folder_from("TEMP", folders);
  if (std::find(folders.begin(), folders.end(), "/tmp") == folders.end()) folders.emplace_back("/tmp");
  return folders;
}

}  // namespace tavrin::platform::linux_desktop
