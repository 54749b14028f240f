#pragma once
// The screen as the capture pipeline sees it: the list of displays and the pixels of a
// rectangle on one of them.

#include <vector>

#include "error/app_error.h"
#include "image/rect.h"
#include "image/rgb_image.h"
#include "platform/display_info.h"

namespace tavrin::platform {

class ScreenSource {
 public:
  virtual ~ScreenSource() = default;

  // Every display in the system's order. An entry is the error of that display's own
  // queries when they failed; the whole call fails (Capture) when no list can be read.
  virtual Result<std::vector<Result<DisplayInfo>>> displays() const = 0;

  // The pixels of `area`, given relative to the display's top-left corner, as RGBA of
  // exactly that size; Capture with the system's text when they cannot be read. Safe to
  // call from several threads at once.
  virtual Result<RgbaImage> capture(const DisplayInfo& display, const Rect& area) const = 0;
};

}  // namespace tavrin::platform
