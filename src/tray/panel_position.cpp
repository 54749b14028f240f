/*
 * Turns the display's bounds into logical pixels, picks the side of the icon facing the middle of
 * the display, and clamps the result.
 */
#include "tray/panel_position.h"

#include <algorithm>

namespace tavrin::tray {

Result<PanelPoint> panel_position(const DisplayAtPoint& display_at, const platform::LogicalRect& icon,
                                  double panel_height) {
  double centre_x = icon.x + icon.width * 0.5;
  auto found = display_at(centre_x, icon.y);
  if (!found) return fail(found.error());
  if (!*found) return fail(AppError::no_display());
  const PanelDisplay& display = **found;
  double s = display.scale > 0 ? display.scale : 1;
  double left = display.bounds.x / s;
  double top = display.bounds.y / s;
  double right = left + display.bounds.width / s;
  double bottom = top + display.bounds.height / s;

  double min_x = left + panel_edge_margin;
  double max_x = std::max(right - panel_width - panel_edge_margin, left);
  // The upper limit is applied last and wins when the display is too narrow for both margins, a
  // case std::clamp does not allow. With 1920 pixels and the icon centred at 1900, 1790 becomes
  // 1692.
  double x = std::min(std::max(centre_x - panel_width / 2, min_x), max_x);

  double min_y = top + panel_edge_margin;
  double max_y = std::max(bottom - panel_height - panel_edge_margin, top);
  bool icon_in_upper_half = icon.y + icon.height * 0.5 - top < (bottom - top) * 0.5;
  double wanted_y = icon_in_upper_half ? icon.y + icon.height + panel_icon_gap : icon.y - panel_height - panel_icon_gap;
  double y = std::min(std::max(wanted_y, min_y), max_y);
  return PanelPoint{x, y};
}

}  // namespace tavrin::tray
