#include "platform/linux/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <span>
#include <thread>

#include <nlohmann/json.hpp>

#include "diagnostics/log.h"
#include "platform/linux/file_descriptor.h"
#include "platform/linux/unix_socket.h"
#include "runtime/thread.h"

namespace tavrin::platform::linux_desktop {
namespace {

constexpr std::string_view log_target = "jix_lumiro_lib::single_instance";
constexpr std::size_t max_args = 256;

std::string system_error(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// A folder only this user can enter, created when missing.
Result<void> ensure_private_folder(const std::filesystem::path& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return fail(AppError::runtime(system_error("mkdir")));
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return fail(AppError::runtime(system_error("lstat")));
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
    return fail(AppError::runtime("the instance folder " + folder.string() + " is not this user's own"));
  }
  if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
    return fail(AppError::runtime(system_error("chmod")));
  }
  return {};
}

Result<sockaddr_un> instance_socket_address(const std::filesystem::path& path) {
  if (auto address = socket_address(path)) return *address;
  return fail(AppError::runtime("the instance socket path is too long"));
}

bool peer_is_same_user(int fd) { return peer_user(fd) == ::getuid(); }

void set_timeouts(int fd, std::chrono::seconds timeout) {
  set_receive_timeout(fd, timeout);
  set_send_timeout(fd, timeout);
}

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

std::optional<Handover> read_handover(int fd) {
  unsigned char header[4];
  if (!read_all(fd, reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
  std::size_t length = (std::size_t(header[0]) << 24) | (header[1] << 16) | (header[2] << 8) | header[3];
  if (length == 0 || length > max_handover_bytes) return std::nullopt;
  std::string body(length, '\0');
  if (!read_all(fd, body.data(), length)) return std::nullopt;
  auto message = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!message.is_object() || !message.contains("args") || !message["args"].is_array()) return std::nullopt;
  Handover handover;
  if (message.contains("cwd") && message["cwd"].is_string()) handover.working_folder = message["cwd"].get<std::string>();
  for (const auto& arg : message["args"]) {
    if (!arg.is_string() || handover.args.size() >= max_args) return std::nullopt;
    handover.args.push_back(arg.get<std::string>());
  }
  return handover;
}

Result<void> hand_over(const std::filesystem::path& socket_path, const Handover& handover) {
  auto address = instance_socket_address(socket_path);
  if (!address) return fail(address.error());
  nlohmann::json message{{"cwd", handover.working_folder.string()}, {"args", handover.args}};
  std::string body = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (body.size() > max_handover_bytes) return fail(AppError::runtime("the launch arguments are too long to hand over"));

  // The running instance may hold the lock but not be listening yet: try for a while.
  for (int attempt = 0; attempt < 100; ++attempt) {
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) return fail(AppError::runtime(system_error("socket")));
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
      if (errno == ECONNREFUSED || errno == ENOENT || errno == EAGAIN) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continue;
      }
      return fail(AppError::runtime(system_error("connect")));
    }
    if (!peer_is_same_user(fd.get())) return fail(AppError::runtime("the running instance belongs to another user"));
    set_timeouts(fd.get(), std::chrono::seconds(5));
    unsigned char header[4] = {static_cast<unsigned char>(body.size() >> 24), static_cast<unsigned char>(body.size() >> 16),
                               static_cast<unsigned char>(body.size() >> 8), static_cast<unsigned char>(body.size())};
    char ack = 0;
    if (!send_all(fd.get(), std::as_bytes(std::span(header))) || !send_all(fd.get(), std::as_bytes(std::span(body))) ||
        !read_all(fd.get(), &ack, 1) || ack != 1) {
      return fail(AppError::runtime("the running instance did not take the launch"));
    }
    return {};
  }
  return fail(AppError::runtime("the running instance does not answer"));
}

}  // namespace

Result<std::filesystem::path> SingleInstance::runtime_folder(std::string_view identifier) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::filesystem::path base;
  if (runtime && runtime[0] == '/') {
    base = std::filesystem::path(runtime) / std::string(identifier);
  } else {
    base = std::filesystem::path("/tmp") / (std::string(identifier) + "-" + std::to_string(::getuid()));
  }
  if (auto ready = ensure_private_folder(base); !ready) return fail(ready.error());
  return base;
}

Result<std::unique_ptr<SingleInstance>> SingleInstance::acquire(std::string_view identifier, const Handover& handover) {
  auto folder = runtime_folder(identifier);
  if (!folder) return fail(folder.error());
  std::filesystem::path lock_path = *folder / "instance.lock";
  std::filesystem::path socket_path = *folder / "instance.sock";

  FileDescriptor lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (lock.get() < 0) return fail(AppError::runtime(system_error("open the instance lock")));
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return fail(AppError::runtime(system_error("flock")));
    if (auto handed = hand_over(socket_path, handover); !handed) return fail(handed.error());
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
  return std::unique_ptr<SingleInstance>(new SingleInstance(Role::First, lock.release(), listener.release()));
}

SingleInstance::~SingleInstance() {
  // The listening thread may still use the socket; the process ends soon after.
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

Result<void> SingleInstance::listen(std::function<void(Handover)> on_handover) {
  if (role_ != Role::First) return fail(AppError::runtime("only the first instance listens"));
  int listener = std::exchange(listen_fd_, -1);
  return runtime::spawn_thread({"jix-instance", 0}, [listener, on_handover = std::move(on_handover)] {
    for (;;) {
      FileDescriptor peer(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
      if (peer.get() < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        diagnostics::warn(log_target, "second launches can no longer be received");
        return;
      }
      if (!peer_is_same_user(peer.get())) continue;
      set_timeouts(peer.get(), std::chrono::seconds(2));
      auto handover = read_handover(peer.get());
      if (!handover) continue;
      on_handover(std::move(*handover));
      char ack = 1;
      send_all(peer.get(), std::as_bytes(std::span(&ack, 1)));
    }
  });
}

}  // namespace tavrin::platform::linux_desktop
