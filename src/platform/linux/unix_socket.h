#pragma once
// What every user of a Unix stream socket here needs: the address of a path socket, the
// user at the other end, sending a whole buffer and time limits on blocking calls.

#include <sys/types.h>
#include <sys/un.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>

namespace tavrin::platform::linux_desktop {

// None when the path is too long for a socket address.
std::optional<sockaddr_un> socket_address(const std::filesystem::path& path);

// The user the peer of a connected socket runs as; none when it cannot be told.
std::optional<uid_t> peer_user(int fd);

// Sends every byte, retrying after signals and without raising SIGPIPE; false once the
// peer is gone or a send time-out passes.
bool send_all(int fd, std::span<const std::byte> bytes);

void set_send_timeout(int fd, std::chrono::seconds timeout);
void set_receive_timeout(int fd, std::chrono::seconds timeout);

}  // namespace tavrin::platform::linux_desktop
