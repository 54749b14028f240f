/*
 * Decides by a file lock whether this process is the first instance, and carries a later launch to
 * it over a Unix socket. SingleInstance::acquire prepares the private folder and tries the lock:
 * the winner binds and listens on the socket, the loser sends its message through hand_over and
 * waits for a one-byte answer. SingleInstance::listen then starts the thread that runs
 * serve_launches, a poll loop that reads several connections side by side and calls the handler
 * for each complete message. Only the lock's holder may replace the socket file, so the lock comes
 * first.
 */
#include "platform/linux/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <span>
#include <thread>

#include "diagnostics/log.h"
#include "platform/linux/file_descriptor.h"
#include "platform/linux/unix_socket.h"
#include "platform/linux/xdg_folders.h"
#include "platform/private_folder.h"
#include "runtime/thread.h"

namespace tavrin::platform::linux_desktop {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view log_target = "jix_lumiro_lib::single_instance";
// How long one connection may take to deliver its launch, and how many may be on the
// way at once; beyond that the oldest is dropped for the newest.
constexpr auto launch_time_limit = std::chrono::seconds(2);
constexpr std::size_t max_launches_in_progress = 16;

// Reads errno, so call it right after the failed system call, before anything else can change
// errno.
std::string system_error(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// A folder only this user can enter, created when missing. It lies in a folder only this
// user can write to, so one of theirs that others may enter is closed.
Result<void> ensure_private_folder(const std::filesystem::path& folder) {
  const std::string name = "the instance folder " + folder.string();
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return fail(AppError::runtime("could not make " + name + ": " + std::strerror(errno)));
  struct stat info {};
  // lstat does not follow links, so a symbolic link under this name is seen as such rather than as
  // the folder it points to.
  if (::lstat(folder.c_str(), &info) != 0) return fail(AppError::runtime(system_error("lstat")));
  if (S_ISLNK(info.st_mode)) return fail(AppError::runtime(name + " is a symbolic link; remove it"));
  if (!S_ISDIR(info.st_mode)) return fail(AppError::runtime(name + " is not a folder; remove it"));
  if (info.st_uid != ::getuid()) {
    return fail(AppError::runtime(name + " belongs to another user (uid " + std::to_string(info.st_uid) +
                                  "); remove it or set XDG_RUNTIME_DIR"));
  }
  // The mask 07777 takes in the set-id and sticky bits too: 0755 and 02700 are both brought to
  // 0700.
  if ((info.st_mode & 07777) == 0700) return {};
  if (::chmod(folder.c_str(), 0700) != 0) return fail(AppError::runtime(system_error("chmod")));
  return {};
}

Result<sockaddr_un> instance_socket_address(const std::filesystem::path& path) {
  if (auto address = socket_address(path)) return *address;
  return fail(AppError::runtime("the instance socket path is too long"));
}

bool peer_is_same_user(int fd) { return peer_user(fd) == ::getuid(); }

// A stream socket may deliver fewer bytes than asked, so this loops until `size` is reached. False
// means that the peer closed first, the receive time-out ran out or recv failed.
bool read_all(int fd, char* data, std::size_t size) {
  while (size > 0) {
    ssize_t got = ::recv(fd, data, size, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

Result<void> hand_over(const std::filesystem::path& socket_path, const Handover& handover) {
  auto address = instance_socket_address(socket_path);
  if (!address) return fail(address.error());
  auto message = encode_handover(handover);
  if (!message) return fail(message.error());

  // The running instance may hold the lock but not be listening yet: try for a while.
  for (int attempt = 0; attempt < 100; ++attempt) {
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) return fail(AppError::runtime(system_error("socket")));
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
      // A missing or refusing socket is expected while the first instance is between taking its
      // lock and its listen call. A hundred tries 50 ms apart give it about 5 seconds.
      if (errno == ECONNREFUSED || errno == ENOENT || errno == EAGAIN) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continue;
      }
      return fail(AppError::runtime(system_error("connect")));
    }
    if (!peer_is_same_user(fd.get())) return fail(AppError::runtime("the running instance belongs to another user"));
    set_receive_timeout(fd.get(), std::chrono::seconds(5));
    set_send_timeout(fd.get(), std::chrono::seconds(5));
    char answer = 0;
    // serve() sends the answer after the handler has returned, so success here means that the
    // first instance has run its handler, not just received the bytes.
    if (!send_all(fd.get(), std::as_bytes(std::span(*message))) || !read_all(fd.get(), &answer, 1) ||
        answer != handover_taken) {
      return fail(AppError::runtime("Tavrin is already running but did not take this launch"));
    }
    return {};
  }
  return fail(AppError::runtime("Tavrin is already running but does not answer"));
}

// One connection on its way to delivering a launch.
struct LaunchInProgress {
  FileDescriptor peer;
  HandoverReceiver receiver;
  Clock::time_point deadline;
};

// Reads what has arrived; true while the connection still has more to say.
bool serve(LaunchInProgress& launch, const std::function<void(Handover)>& on_handover) {
  char buffer[4096];
  for (;;) {
    // MSG_DONTWAIT makes recv fail with EAGAIN once the arrived bytes are used up; the connection
    // then waits for the next poll, and a slow peer does not block the loop.
    ssize_t got = ::recv(launch.peer.get(), buffer, sizeof buffer, MSG_DONTWAIT);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (got <= 0) return false;
    switch (launch.receiver.add(std::string_view(buffer, static_cast<std::size_t>(got)))) {
      case HandoverReceiver::Progress::Partial:
        continue;
      case HandoverReceiver::Progress::Invalid:
        return false;
      case HandoverReceiver::Progress::Complete:
        on_handover(*launch.receiver.handover());
        ::send(launch.peer.get(), &handover_taken, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        return false;
    }
  }
}

// -1 lets poll wait without limit. Otherwise the wait runs to the earliest deadline, rounded up:
// 0.4 ms left becomes 1 ms, as 0 would make the loop spin until the deadline passed. An overdue
// deadline gives 0.
int poll_timeout(const std::vector<LaunchInProgress>& launches, Clock::time_point now) {
  if (launches.empty()) return -1;
  auto earliest = std::min_element(launches.begin(), launches.end(), [](const auto& a, const auto& b) {
                    return a.deadline < b.deadline;
                  })->deadline;
  auto wait = std::chrono::ceil<std::chrono::milliseconds>(earliest - now);
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0));
}

// Every connection is read as its bytes arrive, each under its own time limit.
void serve_launches(int listener, const std::function<void(Handover)>& on_handover) {
  std::vector<LaunchInProgress> launches;
  std::vector<pollfd> watched;
  for (;;) {
    // Expired launches go before `watched` is built, since the two lists must match by position:
    // launches[i] is watched[i + 1], after the listener at 0.
    std::erase_if(launches, [now = Clock::now()](const auto& launch) { return launch.deadline <= now; });
    watched.assign(1, pollfd{listener, POLLIN, 0});
    for (const auto& launch : launches) watched.push_back({launch.peer.get(), POLLIN, 0});
    if (::poll(watched.data(), watched.size(), poll_timeout(launches, Clock::now())) < 0) {
      if (errno == EINTR) continue;
      diagnostics::warn(log_target, "second launches can no longer be received");
      return;
    }
    std::vector<LaunchInProgress> still_open;
    for (std::size_t i = 0; i < launches.size(); ++i) {
      // Hang-ups and errors also set revents, so serve() runs for these too and its recv then
      // reports the end. Only connections with nothing to report, or with more to come, are kept.
      if (watched[i + 1].revents == 0 || serve(launches[i], on_handover)) still_open.push_back(std::move(launches[i]));
    }
    launches = std::move(still_open);

    if ((watched[0].revents & POLLIN) == 0) continue;
    FileDescriptor peer(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (peer.get() < 0) {
      // These failures concern one connection or a signal; any other ends the thread, and with it
      // the receiving of launches.
      if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) continue;
      diagnostics::warn(log_target, "second launches can no longer be received");
      return;
    }
    if (!peer_is_same_user(peer.get())) continue;
    // Connections are appended as they come and keep their order, so the front one is the oldest.
    if (launches.size() >= max_launches_in_progress) launches.erase(launches.begin());
    launches.push_back({std::move(peer), HandoverReceiver(), Clock::now() + launch_time_limit});
  }
}

}  // namespace

Result<std::filesystem::path> SingleInstance::runtime_folder(std::string_view identifier) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative value is ignored like an unset one, as the folder would then depend on where the
  // program was started.
  if (runtime && runtime[0] == '/') {
    auto base = std::filesystem::path(runtime) / std::string(identifier);
    if (auto ready = ensure_private_folder(base); !ready) return fail(ready.error());
    return base;
  }
  // Never a fixed name in a shared folder such as /tmp, which another user could make
  // first: the user's own cache folder, where only they (and the system) can make it.
  auto cache = xdg_cache_home();
  if (!cache) return fail(cache.error());
  if (std::error_code error; !std::filesystem::exists(*cache, error)) {
    if (auto made = create_private_folder(*cache); !made) return fail(made.error());
  }
  auto base = *cache / std::string(identifier);
  if (auto ready = ensure_private_folder(base); !ready) return fail(ready.error());
  return base;
}

Result<std::unique_ptr<SingleInstance>> SingleInstance::acquire(std::string_view identifier, const Handover& handover) {
  auto folder = runtime_folder(identifier);
  if (!folder) return fail(folder.error());
  std::filesystem::path lock_path = *folder / "instance.lock";
  std::filesystem::path socket_path = *folder / "instance.sock";

  // The lock belongs to this open file, and the kernel drops it when the process ends, so a crash
  // leaves no stale lock; the file itself stays. O_CLOEXEC keeps a started program from inheriting
  // and so holding it.
  FileDescriptor lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (lock.get() < 0) return fail(AppError::runtime(system_error("open the instance lock")));
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return fail(AppError::runtime(system_error("flock")));
    if (auto handed = hand_over(socket_path, handover); !handed) return fail(handed.error());
    // The constructor is private, so make_unique cannot be used; -1 marks that no descriptor is
    // held.
    return std::unique_ptr<SingleInstance>(new SingleInstance(Role::HandedOver, -1, -1));
  }

  // Holding the lock, any socket file left is a dead instance's: replace it.
  ::unlink(socket_path.c_str());
  auto address = instance_socket_address(socket_path);
  if (!address) return fail(address.error());
  FileDescriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (listener.get() < 0) return fail(AppError::runtime(system_error("socket")));
  if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    return fail(AppError::runtime(system_error("bind the instance socket")));
  }
  ::chmod(socket_path.c_str(), 0600);
  if (::listen(listener.get(), 8) != 0) return fail(AppError::runtime(system_error("listen")));
  // release() hands over both descriptors only after the socket is bound and listening.
  return std::unique_ptr<SingleInstance>(new SingleInstance(Role::First, lock.release(), listener.release()));
}

SingleInstance::~SingleInstance() {
  // The listening thread may still use the socket; the process ends soon after.
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

Result<void> SingleInstance::listen(std::function<void(Handover)> on_handover) {
  if (role_ != Role::First) return fail(AppError::runtime("only the first instance listens"));
  // The descriptor leaves the object here and belongs to the thread from now on.
  int listener = std::exchange(listen_fd_, -1);
  // A connection may be gone again between the poll and the accept.
  ::fcntl(listener, F_SETFL, ::fcntl(listener, F_GETFL) | O_NONBLOCK);
  return runtime::spawn_thread(
      {"jix-instance", 0}, [listener, on_handover = std::move(on_handover)] { serve_launches(listener, on_handover); });
}

}  // namespace tavrin::platform::linux_desktop
