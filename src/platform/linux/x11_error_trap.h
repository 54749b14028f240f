#pragma once
// Turns X protocol errors on one connection into values instead of the default handler's
// process exit. Errors on other connections still reach the handler that was installed
// before (the toolkit's). Traps are taken one at a time, process-wide.

#include <X11/Xlib.h>

#include <mutex>
#include <optional>
#include <string>

namespace tavrin::platform::linux_desktop {

class X11ErrorTrap {
 public:
  explicit X11ErrorTrap(Display* display);
  ~X11ErrorTrap();
  X11ErrorTrap(const X11ErrorTrap&) = delete;
  X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

  // Waits for the server to answer every request sent so far, then returns the text of the
  // first error among them, if any.
  std::optional<std::string> sync_error();

 private:
  static int handle(Display* display, XErrorEvent* event);
  // Makes sure every request sent so far has been answered.
  void settle();

  std::unique_lock<std::mutex> lock_;
  Display* display_;
  XErrorHandler previous_;
  std::optional<std::string> first_error_;
};

}  // namespace tavrin::platform::linux_desktop
