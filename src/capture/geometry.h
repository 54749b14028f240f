#pragma once
// Where the capture region lies: which display is read, how large the region is and
// where it sits on that display, and where the cursor falls inside it.

#include <cstdint>
#include <optional>
#include <vector>

#include "error/app_error.h"
#include "image/rect.h"
#include "platform/display_info.h"
#include "platform/screen_source.h"

namespace tavrin {

// A position in capture-region pixels.
struct RegionPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;

  bool operator==(const RegionPoint&) const = default;
};

// bounds.x <= x < bounds.x + width, and the same for y; the far edge saturates at the
// 32-bit range, so a point on it belongs to the next display.
bool rect_contains(const Rect& bounds, double x, double y);

// Display bounds are physical; a logical point is compared with the bounds divided by
// the display's scale factor (1 when the factor is not positive).
enum class PointUnits { Physical, Logical };

// The first display in the list that holds the point, or none.
std::optional<DisplayInfo> display_under(const std::vector<DisplayInfo>& displays, double x, double y,
                                         PointUnits units = PointUnits::Physical);

// The same among the screen's displays, skipping any whose queries failed; Runtime (with
// the screen's text) when the list cannot be read.
Result<std::optional<DisplayInfo>> display_under(const platform::ScreenSource& screen, double x, double y,
                                                 PointUnits units = PointUnits::Physical);

// The display with `display_id` when one is listed, otherwise the first that contains the
// cursor; none when neither exists.
std::optional<DisplayInfo> choose_display(const std::vector<DisplayInfo>& displays,
                                          std::optional<std::uint32_t> display_id, std::int32_t cursor_x,
                                          std::int32_t cursor_y);

// The region of the wanted size (cut to the display) centred on the cursor and slid inward
// so that it never leaves the display, in physical desktop pixels. EmptyRegion when the
// size collapses to nothing.
Result<Rect> place_region(const DisplayInfo& display, std::uint32_t width, std::uint32_t height, std::int32_t cursor_x,
                          std::int32_t cursor_y);

// The cursor in region pixels, clamped to the region with inclusive bounds: a cursor past
// the right edge sits at x = width.
RegionPoint cursor_in_region(const Rect& region, std::int32_t cursor_x, std::int32_t cursor_y);

}  // namespace tavrin
