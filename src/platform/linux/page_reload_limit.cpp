/*
 * Decides on a reload from a sliding window of end times.
 */
#include "platform/linux/page_reload_limit.h"

namespace tavrin::platform::linux_desktop {

bool PageReloadLimit::allows_reload(Clock::time_point now) {
  while (!ends_.empty() && now - ends_.front() >= kWindow) ends_.pop_front();
  // Refused ends count too: at 0, 10, 20 and 30 s, the fourth gets false.
  ends_.push_back(now);
  return static_cast<int>(ends_.size()) <= kMaxReloads;
}

}  // namespace tavrin::platform::linux_desktop
