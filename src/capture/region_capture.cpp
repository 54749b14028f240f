/*
 * Turns the settings and a cursor position into an RGB picture and its place on the desktop. The
 * displays are listed, one is chosen, the region is placed on it in desktop coordinates and then
 * read in the display's own coordinates. Each step can end the capture with its error, and later
 * steps rely on the earlier ones having succeeded.
 */
#include "capture/region_capture.h"

#include <algorithm>

#include "capture/geometry.h"

namespace tavrin {

std::optional<DisplayInfo> display_info(const Result<DisplayInfo>& listed) {
  if (!listed) return std::nullopt;
  return *listed;
}

Result<std::vector<DisplayInfo>> list_displays(const platform::ScreenSource& screen) {
  auto reports = screen.displays();
  if (!reports) return fail(reports.error());
  std::vector<DisplayInfo> displays;
  for (const auto& report : *reports) {
    // A display whose query failed is left out, so the list may be empty even on success;
    // capture_region then ends in NoDisplay.
    if (auto display = display_info(report)) displays.push_back(*display);
  }
  return displays;
}

Result<CapturedRegion> capture_region(const platform::ScreenSource& screen, const CaptureSettings& settings,
                                      std::int32_t cursor_x, std::int32_t cursor_y) {
  auto displays = list_displays(screen);
  if (!displays) return fail(displays.error());
  auto chosen = choose_display(*displays, settings.display_id, cursor_x, cursor_y);
  if (!chosen) return fail(AppError::no_display());
  auto region = place_region(*chosen, settings.width, settings.height, cursor_x, cursor_y);
  if (!region) return fail(region.error());

  // Read from the listed display itself, not the copy the choice made.
  auto listed =
      std::find_if(displays->begin(), displays->end(), [&](const DisplayInfo& d) { return d.id == chosen->id; });
  if (listed == displays->end()) return fail(AppError::no_display());
  // The capture call takes an area relative to the display's corner: a region at x = 3440 on a
  // display starting at 1920 is read from 1520. The returned region keeps the desktop position.
  const Rect area{region->x - listed->bounds.x, region->y - listed->bounds.y, region->width, region->height};
  auto pixels = screen.capture(*listed, area);
  if (!pixels) return fail(pixels.error());
  // A buffer of another size than asked for becomes a black picture of the region's size.
  RgbaImage rgba = std::move(*pixels);
  if (rgba.width != region->width || rgba.height != region->height) rgba = RgbaImage{region->width, region->height, {}};
  return CapturedRegion{rgba_to_rgb(rgba), *region};
}

}  // namespace tavrin
