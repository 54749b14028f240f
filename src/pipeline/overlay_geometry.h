#pragma once
// The overlay's fixed sizes in logical pixels; physical values are these times the
// display's scale. Placement, the window as it is built and its resizing all use them.

namespace tavrin::pipeline::overlay_geometry {

// The card alone, as it is first shown.
inline constexpr double width = 416;
inline constexpr double height = 112;
inline constexpr double edge_margin = 24;
// Top placements stand this far above the display's top edge, and a resized window may
// stand this far above it too.
inline constexpr double top_overhang = 8;
// A side panel's width: the window grows by it for each open panel and, for the left
// one, moves left by it.
inline constexpr double side_panel_width = 370;

}  // namespace tavrin::pipeline::overlay_geometry
