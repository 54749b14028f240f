#pragma once
// Creates and finds windows, runs work on the main thread and ends the program.

#include <functional>

#include "error/app_error.h"
#include "platform/window.h"

namespace tavrin::platform {

class WindowHost {
 public:
  virtual ~WindowHost() = default;
  // Null when no window carries the label.
  virtual Window* window(std::string_view label) = 0;
  virtual Result<Window*> create_window(const WindowSpec& spec) = 0;
  // Runs `work` on the main thread, guarded, soon; callable from any thread.
  virtual void post_to_main(std::function<void()> work) = 0;
  // Ends the event loop and the process with `code`. Worker threads are not joined.
  virtual void exit(int code) = 0;
};

}  // namespace tavrin::platform
