#pragma once

#include <chrono>
#include <functional>

#include "overlay/overlay_control.h"
#include "platform/main_loop_timers.h"

namespace tavrin::overlay {

// Hides the overlay after `delay` unless the generation counter moved meanwhile (a newer
// capture, a touch of the overlay, or any hide). The counter is read now.
void arm_auto_hide(OverlayControl& control, platform::MainLoopTimers& timers, std::chrono::milliseconds delay,
                   std::function<void()> hide_overlay);

}  // namespace tavrin::overlay
