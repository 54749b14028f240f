/*
 * Starts a program with its standard output on a pipe, hands that output back line by line within
 * a time limit, and ends the program on request or on destruction. Bytes that arrive beyond the
 * current line wait in pending_ for the next read_line().
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace tavrin::testing {

ChildProcess::ChildProcess(std::vector<std::string> argv,
                           std::vector<std::pair<std::string, std::string>> environment) {
  std::map<std::string, std::string> merged;
  for (char** entry = environ; *entry; ++entry) {
    std::string text(*entry);
    auto equals = text.find('=');
    if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
  }
  // Given variables replace inherited ones of the same name.
  for (auto& [key, value] : environment) merged[key] = value;
  std::vector<std::string> env_text;
  for (auto& [key, value] : merged) env_text.push_back(key + "=" + value);
  std::vector<char*> env_pointers, arg_pointers;
  // Pointers are taken only once the strings are all in place, since a growing vector could move
  // them. Both arrays must end in a null pointer.
  for (auto& text : env_text) env_pointers.push_back(text.data());
  for (auto& text : argv) arg_pointers.push_back(text.data());
  env_pointers.push_back(nullptr);
  arg_pointers.push_back(nullptr);

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy on standard output survives exec, while the close-on-exec originals do not. The
  // parent closes its own write end after the spawn, or reading would never reach end of file.
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  int rc = ::posix_spawn(&pid_, arg_pointers[0], &actions, nullptr, arg_pointers.data(), env_pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  stdout_fd_ = pipe_fds[0];
  // posix_spawn returns the error number instead of setting errno.
  if (rc != 0) {
    ::close(stdout_fd_);
    throw std::runtime_error("could not start " + argv[0] + ": " + std::strerror(rc));
  }
}

ChildProcess::~ChildProcess() {
  stop();
  if (stdout_fd_ >= 0) ::close(stdout_fd_);
}

std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (auto end = pending_.find('\n'); end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd watched{stdout_fd_, POLLIN, 0};
    // A timeout or an interrupted poll goes round again, and the deadline check decides.
    if (::poll(&watched, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[512];
    ssize_t got = ::read(stdout_fd_, buffer, sizeof(buffer));
    // At end of file, text without a final newline is not returned.
    if (got <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<std::size_t>(got));
  }
}

int ChildProcess::stop() {
  if (stopped_ || pid_ <= 0) return status_;
  stopped_ = true;
  ::kill(pid_, SIGTERM);
  // Allows about one second, 100 rounds of 10 ms, before SIGKILL.
  for (int i = 0; i < 100; ++i) {
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) return status_;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, &status_, 0);
  return status_;
}

}  // namespace tavrin::testing
