/*
 * Forks a child that sets up the mount and runs the body, and carries the body's text back to the
 * parent through a pipe. The parent reads to end of file, reaps the child, and then lets the exit
 * status decide whether the text is a result, a failure report or a sign to skip.
 */
#include "private_mount.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace tavrin::testing {
namespace {

constexpr int unavailable_exit = 77;

void write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::optional<std::string> run_on_private_tmpfs(const std::filesystem::path& mount_point, const std::string& options,
                                                const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    ::close(fds[0]);
    // The whole tree is made private first, so that the tmpfs mount does not propagate out of the
    // child's namespace.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      ::_exit(unavailable_exit);
    }
    write_all(fds[1], body());
    ::_exit(0);
  }
  ::close(fds[1]);
  // Read before waiting: a report larger than the pipe's buffer would block the child in write
  // while the parent waited for it to exit.
  std::string report;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    report.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == unavailable_exit) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child ended abnormally: " + report;
  return report;
}

bool remount_read_only(const std::filesystem::path& mount_point) {
  // MS_REMOUNT changes the flags of the mounted tmpfs, so its files stay.
  return ::mount("none", mount_point.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

bool remount_writable(const std::filesystem::path& mount_point) {
  return ::mount("none", mount_point.c_str(), nullptr, MS_REMOUNT, nullptr) == 0;
}

}  // namespace tavrin::testing
