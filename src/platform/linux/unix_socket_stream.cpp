#include "platform/linux/unix_socket_stream.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace tavrin::platform::linux_desktop {
namespace {

// A write that cannot go through within this time counts as a closed peer.
constexpr int send_timeout_seconds = 3;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

class UnixSocketStream final : public LocalStream {
 public:
  explicit UnixSocketStream(int fd) : fd_(fd) {}

  bool write_all(std::span<const std::uint8_t> bytes) override {
    while (!bytes.empty()) {
      ssize_t sent = ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent < 0 && errno == EINTR) continue;
      if (sent <= 0) return false;
      bytes = bytes.subspan(static_cast<std::size_t>(sent));
    }
    return true;
  }

  tl::expected<std::size_t, StreamFailure> read_some(std::span<std::uint8_t> into, Deadline deadline) override {
    for (;;) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd watched{.fd = fd_.get(), .events = POLLIN, .revents = 0};
      int ready = ::poll(&watched, 1, static_cast<int>(std::max<std::int64_t>(0, left.count())));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return tl::unexpected(StreamFailure::Closed);
      if (ready == 0) {
        if (std::chrono::steady_clock::now() >= deadline) return tl::unexpected(StreamFailure::TimedOut);
        continue;
      }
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
  if (::lstat(path.c_str(), &info) != 0) return false;
  return S_ISSOCK(info.st_mode) && info.st_uid == ::geteuid();
}

bool peer_is_this_user(int fd) {
  ucred peer{};
  socklen_t size = sizeof(peer);
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
  return peer.uid == ::geteuid();
}

std::unique_ptr<LocalStream> connect_path(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.size() >= sizeof(address.sun_path)) return nullptr;
  if (!owned_socket(path)) return nullptr;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);

  FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return nullptr;
  int rc;
  do {
    rc = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0 || !peer_is_this_user(fd.get())) return nullptr;
  timeval send_timeout{.tv_sec = send_timeout_seconds, .tv_usec = 0};
  ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &send_timeout, sizeof(send_timeout));
  return std::make_unique<UnixSocketStream>(fd.release());
}

void add_folder_from(const char* variable, std::vector<std::filesystem::path>& folders,
                     const char* below = nullptr) {
  const char* value = std::getenv(variable);
  if (!value || *value != '/') return;
  std::filesystem::path folder(value);
  if (below) folder /= below;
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
