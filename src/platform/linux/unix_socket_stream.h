#pragma once
// Local streams over Unix stream sockets, found by name in a list of folders. Only a
// socket owned by this user, with a peer running as this user, is accepted: the
// temporary folders are shared with everyone on the machine.

#include <filesystem>
#include <vector>

#include "platform/local_stream.h"

namespace tavrin::platform::linux_desktop {

class UnixSocketConnector final : public LocalStreamConnector {
 public:
  explicit UnixSocketConnector(std::vector<std::filesystem::path> folders) : folders_(std::move(folders)) {}
  // Tries "<folder>/<name>" for each folder in order; the first that connects wins.
  std::unique_ptr<LocalStream> connect(std::string_view name) override;

 private:
  std::vector<std::filesystem::path> folders_;
};

// Where the Discord desktop client puts its sockets, in the order they are tried:
// $XDG_RUNTIME_DIR, its Flatpak sandbox folder, then $TMPDIR, $TMP, $TEMP and /tmp.
std::vector<std::filesystem::path> discord_socket_folders();

}  // namespace tavrin::platform::linux_desktop
