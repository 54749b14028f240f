#pragma once
// An entrance that a window draws over its page: what the page painted is faded in and
// moved to rest by the window itself, so the page paints once instead of every frame.
// Without a GPU each frame a page animates is painted on the processor, beside the name
// being read.

namespace tavrin::platform {

// An easing curve as CSS's cubic-bezier(x1, y1, x2, y2) draws it.
struct EasingCurve {
  double x1 = 0;
  double y1 = 0;
  double x2 = 1;
  double y2 = 1;
};

// How far from rest the page is drawn: opacity, vertical offset in logical pixels and scale
// about the window's centre.
struct EntranceFrame {
  double opacity = 1;
  double offset_y = 0;
  double scale = 1;
};

struct WindowEntrance {
  double duration_ms = 0;
  EntranceFrame from;
  EasingCurve curve;
};

// The curve's progress (0 to 1) at `x` (0 to 1).
double eased(const EasingCurve& curve, double x);

// The frame `elapsed_ms` after the entrance began; at rest from its end on. With `moving`
// false (the user asks for less motion) it only fades.
EntranceFrame entrance_frame_at(const WindowEntrance& entrance, double elapsed_ms, bool moving);

}  // namespace tavrin::platform
