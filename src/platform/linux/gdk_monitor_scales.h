#pragma once
// The scale GTK draws each monitor at (GDK_SCALE, or the desktop's own setting), for the
// display list: the X server knows no scale, and windows placed from a display whose
// scale differs from their own land in the wrong place. Kept up to date on the main
// thread and read from any thread.

#include <mutex>
#include <vector>

#include "image/rect.h"

typedef struct _GdkScreen GdkScreen;
typedef struct _GdkDisplay GdkDisplay;

namespace tavrin::platform::linux_desktop {

class GdkMonitorScales {
 public:
  // On the main thread, after GTK is initialised.
  GdkMonitorScales();
  ~GdkMonitorScales();
  GdkMonitorScales(const GdkMonitorScales&) = delete;
  GdkMonitorScales& operator=(const GdkMonitorScales&) = delete;

  // The scale of the monitor holding the centre of these physical bounds; the first
  // monitor's when none holds it, 1 when GTK lists none.
  float scale_of(const Rect& physical_bounds) const;

 private:
  struct Monitor {
    Rect physical;
    float scale = 1.0f;
  };

  void refresh();

  GdkDisplay* display_ = nullptr;
  GdkScreen* screen_ = nullptr;
  mutable std::mutex mutex_;
  std::vector<Monitor> monitors_;
};

}  // namespace tavrin::platform::linux_desktop
