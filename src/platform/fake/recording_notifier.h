#pragma once
// An in-process DesktopNotifier for tests: keeps every notification, and fails with a
// given text when told to.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop_notifier.h"

namespace tavrin::platform::fake {

class RecordingNotifier final : public DesktopNotifier {
 public:
  void show(DesktopNotification notification, std::function<void(std::string error)> on_failure) override {
    std::lock_guard lock(mutex_);
    shown_.push_back(std::move(notification));
    if (failure_) on_failure(*failure_);
  }

  void fail_with(std::string text) { failure_ = std::move(text); }
  std::vector<DesktopNotification> shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<DesktopNotification> shown_;
  std::optional<std::string> failure_;
};

}  // namespace tavrin::platform::fake
