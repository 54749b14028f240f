#pragma once
// Where the tray panel opens beside the tray icon, in logical pixels: centred under or
// over the icon, whichever half of the display the icon is in, and kept 8 pixels inside
// the display.

#include <functional>
#include <optional>

#include "error/app_error.h"
#include "platform/desktop_geometry.h"

namespace tavrin::tray {

inline constexpr double panel_width = 220;
inline constexpr double panel_default_height = 104;
inline constexpr double panel_min_height = 80;
inline constexpr double panel_max_height = 560;
inline constexpr double panel_edge_margin = 8;
inline constexpr double panel_icon_gap = 2;

struct PanelPoint {
  double x = 0;
  double y = 0;

  bool operator==(const PanelPoint&) const = default;
};

// A display as placement sees it: physical bounds and scale.
struct PanelDisplay {
  platform::LogicalRect bounds;
  double scale = 1;
};

// The display containing a point (as given); none when none does.
using DisplayAtPoint = std::function<Result<std::optional<PanelDisplay>>(double x, double y)>;

// NoDisplay when the icon's point lies on no display.
Result<PanelPoint> panel_position(const DisplayAtPoint& display_at, const platform::LogicalRect& icon,
                                  double panel_height);

}  // namespace tavrin::tray
