#pragma once

#include <chrono>
#include <functional>

namespace tavrin::platform {

// One-shot timers on the main loop: no thread per timer.
class MainLoopTimers {
 public:
  virtual ~MainLoopTimers() = default;
  // Runs `work` on the main thread once `delay` has passed; callable from any thread.
  virtual void run_after(std::chrono::milliseconds delay, std::function<void()> work) = 0;
};

}  // namespace tavrin::platform
