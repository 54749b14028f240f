/*
 * Keeps accepted press times oldest first, and drops those at least 20 seconds old before
 * counting.
 */
#include "pipeline/repeat_guard.h"

namespace tavrin::pipeline {

bool RepeatGuard::try_accept() {
  const cache::Instant now = clock_();
  std::lock_guard lock(mutex_);
  while (!accepted_.empty() && accepted_.front() <= now && now - accepted_.front() >= window) accepted_.pop_front();
  if (accepted_.size() >= max_presses) return false;
  if (!accepted_.empty()) {
    const cache::Instant newest = accepted_.back();
    // Another thread may have stored a later time after this clock reading; otherwise 699 ms
    // refuses and 700 ms passes.
    if (newest > now || now - newest < min_gap) return false;
  }
  accepted_.push_back(now);
  return true;
}

}  // namespace tavrin::pipeline
