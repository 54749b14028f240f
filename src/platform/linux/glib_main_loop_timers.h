#pragma once

#include "platform/main_loop_timers.h"

namespace tavrin::platform::linux_desktop {

// Timers as GLib timeout sources of the default main context.
class GlibMainLoopTimers final : public MainLoopTimers {
 public:
  void run_after(std::chrono::milliseconds delay, std::function<void()> work) override;
};

}  // namespace tavrin::platform::linux_desktop
