#pragma once
// The desktop's notification service. A notification is shown, kept for its display
// time and then taken away again; showing never blocks the caller.

#include <chrono>
#include <functional>
#include <string>

namespace tavrin::platform {

struct DesktopNotification {
  std::string summary{};
  // Plain text, lines separated by "\n"; may be empty.
  std::string body{};
  std::chrono::milliseconds display_time{6000};
};

class DesktopNotifier {
 public:
  virtual ~DesktopNotifier() = default;
  // Returns at once. `on_failure` receives the system's error text when the
  // notification could not be shown; it runs at most once, on the caller's event loop.
  virtual void show(DesktopNotification notification, std::function<void(std::string error)> on_failure) = 0;
};

}  // namespace tavrin::platform
