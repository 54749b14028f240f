#pragma once
// Desktop notifications through the freedesktop notification service on the session
// bus. Calls are asynchronous on the caller's main context; each notification is
// closed again by a main-loop timer after its display time.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/desktop_notifier.h"

namespace tavrin::platform::linux_desktop {

class DbusNotifier final : public DesktopNotifier {
 public:
  struct Options {
    std::string app_name;
    // The desktop entry the server may use for the icon and the grouping.
    std::string desktop_entry;
    // The session bus when not given.
    std::optional<std::string> bus_address;
    std::chrono::milliseconds call_timeout{5000};
  };

  explicit DbusNotifier(Options options);
  ~DbusNotifier() override;
  DbusNotifier(const DbusNotifier&) = delete;
  DbusNotifier& operator=(const DbusNotifier&) = delete;

  void show(DesktopNotification notification, std::function<void(std::string error)> on_failure) override;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace tavrin::platform::linux_desktop
