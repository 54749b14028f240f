#pragma once
// How often a page is loaded again after its web process ended. A page that brings its
// process down every time it loads (or a system that keeps ending it) would otherwise be
// reloaded without end, a new web process every second; past `kMaxReloads` ends within
// `kWindow` the page is left as it is.

#include <chrono>
#include <deque>

namespace tavrin::platform::linux_desktop {

class PageReloadLimit {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kMaxReloads = 3;
  static constexpr std::chrono::seconds kWindow{60};

  // Whether the page may be loaded again after an end of its process at `now`; counts the
  // end either way.
  bool allows_reload(Clock::time_point now);

 private:
  std::deque<Clock::time_point> ends_;
};

}  // namespace tavrin::platform::linux_desktop
