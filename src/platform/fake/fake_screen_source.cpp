/*
 * Serves screen captures by copying rows out of fixed pictures. A capture finds its display by id
 * and then uses the bounds listed here, not those the caller passed in. Ordered failures come
 * before the look-up, and a wrong size before the area check.
 */
#include "platform/fake/fake_screen_source.h"

#include <algorithm>

namespace tavrin::platform::fake {

void FakeScreenSource::add_display(const DisplayInfo& display, std::vector<std::uint8_t> rgba) {
  screens.push_back({display, std::move(rgba)});
}

Result<std::vector<Result<DisplayInfo>>> FakeScreenSource::displays() const {
  if (list_error) return fail(AppError::capture(*list_error));
  std::vector<Result<DisplayInfo>> list;
  for (const auto& screen : screens) list.push_back(screen.display);
  return list;
}

Result<RgbaImage> FakeScreenSource::capture(const DisplayInfo& display, const Rect& area) const {
  // Recorded before the checks, so failed captures show up too.
  last_capture = {display.id, area};
  if (capture_error) return fail(AppError::capture(*capture_error));
  auto screen = std::find_if(screens.begin(), screens.end(),
                             [&](const Screen& s) { return s.display && s.display->id == display.id; });
  if (screen == screens.end()) return fail(AppError::capture("no such display"));
  if (wrong_capture_size) return RgbaImage{wrong_capture_size->first, wrong_capture_size->second, {}};
  const Rect bounds = screen->display->bounds;
  // The area is relative to the display's own corner. Negative values are refused first, since -1
  // cast to 64 bits plus a width of 2 would wrap to 1 and pass.
  if (area.x < 0 || area.y < 0 || std::uint64_t(area.x) + area.width > bounds.width ||
      std::uint64_t(area.y) + area.height > bounds.height)
    return fail(AppError::capture("the area leaves the display"));
  RgbaImage image{area.width, area.height, std::vector<std::uint8_t>(std::size_t{area.width} * area.height * 4, 0)};
  if (screen->pixels.size() < std::size_t{bounds.width} * bounds.height * 4) return image;
  for (std::uint32_t row = 0; row < area.height; ++row) {
    // For a display 100 wide and an area at (10, 5), row 2 starts at (7 * 100 + 10) * 4 = 2840.
    const std::size_t from = ((std::size_t{row} + area.y) * bounds.width + area.x) * 4;
    std::copy_n(screen->pixels.begin() + static_cast<std::ptrdiff_t>(from), std::size_t{area.width} * 4,
                image.pixels.begin() + static_cast<std::ptrdiff_t>(std::size_t{row} * area.width * 4));
  }
  return image;
}

}  // namespace tavrin::platform::fake
