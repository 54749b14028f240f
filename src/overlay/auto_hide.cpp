/*
 * Ties a delayed hide to the generation read when it is armed; `control` is held by reference and
 * must outlive the timer.
 */
#include "overlay/auto_hide.h"

namespace tavrin::overlay {

void arm_auto_hide(OverlayControl& control, platform::MainLoopTimers& timers, std::chrono::milliseconds delay,
                   std::function<void()> hide_overlay) {
  const std::uint64_t armed_at = control.generation();
  timers.run_after(delay, [&control, armed_at, hide = std::move(hide_overlay)] {
    if (control.generation() == armed_at) hide();
  });
}

}  // namespace tavrin::overlay
