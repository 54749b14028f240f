#pragma once
// One running instance per user: the first launch holds a lock file and listens on a
// Unix socket in a private folder of $XDG_RUNTIME_DIR (or of the user's cache folder when
// that is unset); a later launch finds the lock held, hands its working folder and
// arguments over the socket and ends. The socket
// accepts only peers of the same user; each connection is served on its own, so one
// that says nothing cannot hold up a real launch.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "error/app_error.h"
#include "platform/linux/handover_message.h"

namespace tavrin::platform::linux_desktop {

class SingleInstance {
 public:
  enum class Role { First, HandedOver };

  // `identifier` names the folder. Becomes the first instance, or hands `handover` to it.
  static Result<std::unique_ptr<SingleInstance>> acquire(std::string_view identifier, const Handover& handover);
  ~SingleInstance();

  Role role() const { return role_; }

  // First instance only: starts the thread "jix-instance", which calls `on_handover`
  // (on that thread) for every later launch.
  Result<void> listen(std::function<void(Handover)> on_handover);

  // The private folder: $XDG_RUNTIME_DIR/<identifier>, else <identifier> in the user's
  // cache folder; this user's own, closed to everyone else (mode 0700). Tests use it.
  static Result<std::filesystem::path> runtime_folder(std::string_view identifier);

 private:
  SingleInstance(Role role, int lock_fd, int listen_fd) : role_(role), lock_fd_(lock_fd), listen_fd_(listen_fd) {}
  Role role_;
  int lock_fd_;
  int listen_fd_;
};

}  // namespace tavrin::platform::linux_desktop
