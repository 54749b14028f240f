#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "platform/screen_source.h"

typedef struct _XDisplay Display;

namespace tavrin::platform::linux_desktop {

// The scale the windows on a monitor are drawn at, given its physical bounds.
using MonitorScale = std::function<float(const Rect& physical_bounds)>;

// The screen of an X server: displays from its RandR monitors (one for the whole screen
// when RandR lists none), pixels read from the root window. One connection of its own,
// opened on first use and kept (opening one costs more than reading a capture region);
// calls from several threads take turns on it. The X server knows no scale: each display
// carries the one `scale_of` gives, 1 without it.
class X11ScreenSource final : public ScreenSource {
 public:
  // `display_name` empty: the server that $DISPLAY names.
  explicit X11ScreenSource(std::string display_name = {}, MonitorScale scale_of = {})
      : display_name_(std::move(display_name)), scale_of_(std::move(scale_of)) {}
  ~X11ScreenSource() override;
  X11ScreenSource(const X11ScreenSource&) = delete;
  X11ScreenSource& operator=(const X11ScreenSource&) = delete;

  Result<std::vector<Result<DisplayInfo>>> displays() const override;
  Result<RgbaImage> capture(const DisplayInfo& display, const Rect& area) const override;

 private:
  // The connection, opened when there is none yet; the caller holds mutex_.
  Result<Display*> connection() const;

  std::string display_name_;
  MonitorScale scale_of_;
  mutable std::mutex mutex_;
  mutable Display* display_ = nullptr;
};

}  // namespace tavrin::platform::linux_desktop
