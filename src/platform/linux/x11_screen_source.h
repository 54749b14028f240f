#pragma once

#include <string>

#include "platform/screen_source.h"

namespace tavrin::platform::linux_desktop {

// The screen of an X server: displays from its RandR monitors (one for the whole screen
// when RandR lists none), pixels read from the root window. Every call opens its own
// connection, so captures on different threads never share one.
class X11ScreenSource final : public ScreenSource {
 public:
  // `display_name` empty: the server that $DISPLAY names.
  explicit X11ScreenSource(std::string display_name = {}) : display_name_(std::move(display_name)) {}

  Result<std::vector<Result<DisplayInfo>>> displays() const override;
  Result<RgbaImage> capture(const DisplayInfo& display, const Rect& area) const override;

 private:
  std::string display_name_;
};

}  // namespace tavrin::platform::linux_desktop
