#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace tavrin::testing {

// A private Xvfb on a free display (chosen by the server itself through -displayfd),
// stopped when the object goes.
class XvfbServer {
 public:
  // A 24-bit screen of the given size; null when the server does not come up in 10 s.
  static std::unique_ptr<XvfbServer> start(int width, int height);
  XvfbServer(pid_t pid, std::string display) : pid_(pid), display_(std::move(display)) {}
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  ~XvfbServer();

  // ":N"
  const std::string& display_name() const { return display_; }

 private:
  pid_t pid_;
  std::string display_;
};

}  // namespace tavrin::testing
