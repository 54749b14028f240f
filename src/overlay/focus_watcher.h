#pragma once
// The thread "jix-focus": every 300 ms while the overlay is up it decides whether the
// overlay should get out of the way (the only-over-the-game setting is on, the capture
// started over the game, and another application is in front), and applies and announces
// that to the overlay when it changed, and every 3 s all the same. While the overlay is
// hidden it sleeps.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>

#include "overlay/overlay_control.h"
#include "overlay/overlay_visibility.h"
#include "platform/foreground_window.h"

namespace tavrin::overlay {

inline constexpr std::chrono::milliseconds tick_period{300};
inline constexpr std::uint32_t resend_every_ticks = 10;
inline constexpr std::string_view conceal_event = "jix://conceal";

struct FocusWatcherParts {
  std::function<bool()> only_over_game;
  std::function<platform::ForegroundClass()> probe;
  const std::atomic<bool>* capture_over_game = nullptr;
  OverlayControl* control = nullptr;
  std::function<bool()> overlay_exists;
  // Lets mouse input pass through (true) or not, and sends "jix://conceal"; failures are ignored.
  std::function<void(bool concealed)> apply;
  OverlayVisibility* visibility = nullptr;
  std::chrono::milliseconds period = tick_period;
};

class FocusWatcher {
 public:
  explicit FocusWatcher(FocusWatcherParts parts) : parts_(std::move(parts)) {}

  // One tick's decision and its effect, without the wait.
  void tick();
  // Until `stop` (the program's watcher: forever): while the overlay is up, wait a period,
  // then tick; a hide during the wait skips the tick.
  void run(std::stop_token stop = {});

  std::uint32_t ticks() const { return ticks_; }

 private:
  FocusWatcherParts parts_;
  std::uint32_t ticks_ = 0;
};

}  // namespace tavrin::overlay
