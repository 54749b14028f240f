/*
 * Wraps the raw socket calls so that callers get an optional or a bool instead of errno. The send
 * time limit set here is also what bounds send_all on a blocking socket whose peer has stopped
 * reading.
 */
#include "platform/linux/unix_socket.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace tavrin::platform::linux_desktop {
namespace {

void set_timeout(int fd, int option, std::chrono::seconds timeout) {
  timeval value{.tv_sec = static_cast<time_t>(timeout.count()), .tv_usec = 0};
  ::setsockopt(fd, SOL_SOCKET, option, &value, sizeof value);
}

}  // namespace

std::optional<sockaddr_un> socket_address(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  // The strict bound leaves room for the terminating NUL: of the 108 bytes Linux gives sun_path,
  // 107 characters fit and 108 are refused.
  if (text.size() >= sizeof(address.sun_path)) return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

std::optional<uid_t> peer_user(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return std::nullopt;
  return peer.uid;
}

bool send_all(int fd, std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    // A send may take only part of the buffer: if 4 of 10 bytes went, the next round starts at the
    // fifth.
    bytes = bytes.subspan(static_cast<std::size_t>(sent));
  }
  return true;
}

void set_send_timeout(int fd, std::chrono::seconds timeout) { set_timeout(fd, SO_SNDTIMEO, timeout); }
void set_receive_timeout(int fd, std::chrono::seconds timeout) { set_timeout(fd, SO_RCVTIMEO, timeout); }

}  // namespace tavrin::platform::linux_desktop
