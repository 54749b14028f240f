/*
 * Guards a shown flag with a mutex and wakes all waiters when it is set, so a hide ends a running
 * wait early.
 */
#include "overlay/overlay_visibility.h"

namespace tavrin::overlay {

void OverlayVisibility::set_shown(bool shown) {
  {
    std::lock_guard lock(mutex_);
    shown_ = shown;
  }
  changed_.notify_all();
}

bool OverlayVisibility::shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

bool OverlayVisibility::wait_period_shown(std::chrono::milliseconds period, std::stop_token stop) {
  std::unique_lock lock(mutex_);
  if (!changed_.wait(lock, stop, [this] { return shown_; })) return false;
  const bool hidden = changed_.wait_for(lock, stop, period, [this] { return !shown_; });
  // A stop also ends the wait with `hidden` false, hence the second test.
  return !hidden && !stop.stop_requested();
}

}  // namespace tavrin::overlay
