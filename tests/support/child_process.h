#pragma once
// A helper program started by a test (a bus, a fake server), with its standard output
// readable line by line and a bounded wait. It is stopped when the object goes.

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavrin::testing {

class ChildProcess {
 public:
  // `environment` entries are added to (or replace) this process's environment.
  ChildProcess(std::vector<std::string> argv, std::vector<std::pair<std::string, std::string>> environment = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line of standard output without its line feed; nothing at the time limit
  // or at the end of the output.
  std::optional<std::string> read_line(std::chrono::milliseconds limit = std::chrono::seconds(10));
  // SIGTERM, then SIGKILL after a second; returns the wait status.
  int stop();
  int pid() const { return pid_; }

 private:
  int pid_ = -1;
  int stdout_fd_ = -1;
  std::string pending_;
  bool stopped_ = false;
  int status_ = 0;
};

}  // namespace tavrin::testing
