#pragma once
// Reads the capture region around the cursor from the screen.

#include <cstdint>
#include <optional>
#include <vector>

#include "capture/display_info.h"
#include "capture/rect.h"
#include "capture/rgb_image.h"
#include "error/app_error.h"
#include "platform/screen_source.h"

namespace tavrin {

// What the capture settings ask for: the region size in physical pixels and, optionally,
// the display to read.
struct RegionRequest {
  std::uint32_t width = 300;
  std::uint32_t height = 100;
  std::optional<std::uint32_t> display_id;
};

struct CapturedRegion {
  RgbImage image;
  // Where the image lies, in physical desktop pixels.
  Rect region;
};

// The displays whose queries succeeded, in the system's order; Capture when the list
// cannot be read.
Result<std::vector<DisplayInfo>> list_displays(const platform::ScreenSource& screen);

// Lists the displays, chooses one, places the region and reads it as RGB.
// Errors: Capture, NoDisplay, EmptyRegion.
Result<CapturedRegion> capture_region(const platform::ScreenSource& screen, const RegionRequest& request,
                                      std::int32_t cursor_x, std::int32_t cursor_y);

}  // namespace tavrin
