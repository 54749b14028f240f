#pragma once

#include <mutex>
#include <string>

#include "platform/pointer.h"

typedef struct _XDisplay Display;

namespace tavrin::platform::linux_desktop {

// The pointer's place on the root window, on a connection of its own.
class X11Pointer final : public Pointer {
 public:
  explicit X11Pointer(std::string display_name = {}) : display_name_(std::move(display_name)) {}
  ~X11Pointer() override;
  X11Pointer(const X11Pointer&) = delete;
  X11Pointer& operator=(const X11Pointer&) = delete;

  Result<platform::CursorPoint> cursor_position() override;
  Result<std::optional<std::uint32_t>> window_owner_at(platform::CursorPoint point) override;

 private:
  Result<void> open();

  std::mutex mutex_;
  std::string display_name_;
  Display* display_ = nullptr;
};

}  // namespace tavrin::platform::linux_desktop
