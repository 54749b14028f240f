#pragma once
// The overlay card's entrance, for every capture: from opacity 0, 6 px higher and scale
// 0.985 to rest in 0.11 s on the pages' standard curve (web/src/shared/motion/tokens.ts).
// The overlay window draws it over the page (platform/window_entrance.h).

#include "platform/window_entrance.h"

namespace tavrin::overlay {

inline constexpr platform::WindowEntrance card_entrance{
    .duration_ms = 110,
    .from = {.opacity = 0, .offset_y = -6, .scale = 0.985},
    .curve = {.x1 = 0.32, .y1 = 0.72, .x2 = 0, .y2 = 1},
};

}  // namespace tavrin::overlay
