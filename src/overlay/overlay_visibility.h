#pragma once
// Whether the overlay is up, told by the window's show and hide on the main thread. The
// focus watcher waits on it: a hidden overlay has nothing to conceal, and a watcher that
// kept ticking in the tray woke the program and the overlay's page several times a second.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace tavrin::overlay {

class OverlayVisibility {
 public:
  void set_shown(bool shown);
  bool shown() const;

  // Blocks while the overlay is hidden, then waits `period` while it stays up. True when
  // the overlay was still up at the end of the period; false when it was hidden meanwhile
  // or `stop` was requested.
  bool wait_period_shown(std::chrono::milliseconds period, std::stop_token stop);

 private:
  mutable std::mutex mutex_;
  std::condition_variable_any changed_;
  bool shown_ = false;
};

}  // namespace tavrin::overlay
