#pragma once
// Reads the capture region around the cursor from the screen.

#include <cstdint>
#include <optional>
#include <vector>

#include "config/settings.h"
#include "error/app_error.h"
#include "image/rect.h"
#include "image/rgb_image.h"
#include "platform/display_info.h"
#include "platform/screen_source.h"

namespace tavrin {

struct CapturedRegion {
  RgbImage image;
  // Where the image lies, in physical desktop pixels.
  Rect region;
};

// A listed display, or none when its queries failed (the failure is dropped).
std::optional<DisplayInfo> display_info(const Result<DisplayInfo>& listed);

// The displays whose queries succeeded, in the system's order; Capture when the list
// cannot be read.
Result<std::vector<DisplayInfo>> list_displays(const platform::ScreenSource& screen);

// Lists the displays, chooses one by the settings and the cursor, places the region of
// the settings' size and reads it as RGB.
// Errors: Capture, NoDisplay, EmptyRegion.
Result<CapturedRegion> capture_region(const platform::ScreenSource& screen, const CaptureSettings& settings,
                                      std::int32_t cursor_x, std::int32_t cursor_y);

}  // namespace tavrin
