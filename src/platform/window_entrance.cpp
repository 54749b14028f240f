#include "platform/window_entrance.h"

#include <algorithm>

namespace tavrin::platform {
namespace {

// One coordinate of the curve from (0, 0) to (1, 1) with control points p1 and p2, at t.
double bezier(double p1, double p2, double t) {
  const double u = 1 - t;
  return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

}  // namespace

double eased(const EasingCurve& curve, double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  // x(t) only grows for control points within 0 to 1, so halving finds the t of x.
  double low = 0;
  double high = 1;
  for (int i = 0; i < 50; ++i) {
    const double middle = (low + high) / 2;
    if (bezier(curve.x1, curve.x2, middle) < x) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return bezier(curve.y1, curve.y2, (low + high) / 2);
}

EntranceFrame entrance_frame_at(const WindowEntrance& entrance, double elapsed_ms, bool moving) {
  const double progress =
      entrance.duration_ms > 0 ? eased(entrance.curve, std::clamp(elapsed_ms / entrance.duration_ms, 0.0, 1.0)) : 1;
  const double rest = 1 - progress;
  const EntranceFrame& from = entrance.from;
  return EntranceFrame{from.opacity + (1 - from.opacity) * progress, moving ? from.offset_y * rest : 0,
                       moving ? from.scale + (1 - from.scale) * progress : 1};
}

}  // namespace tavrin::platform
