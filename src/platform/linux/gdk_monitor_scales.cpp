/*
 * Keeps a list of monitors in physical pixels with their scales and finds the one under a
 * rectangle's centre. The constructor fills the list, and GDK's monitor signals rebuild it through
 * refresh(). The mutex covers only the list, which signals replace while other threads may be in
 * scale_of().
 */
#include "platform/linux/gdk_monitor_scales.h"

#include <gtk/gtk.h>

namespace tavrin::platform::linux_desktop {
namespace {

// The right and bottom edges are outside: a monitor at x 0 with width 1920 holds 0 to 1919, and
// 1920 belongs to its neighbour. The sums use 64 bits so they cannot overflow.
bool holds(const Rect& area, std::int64_t x, std::int64_t y) {
  return x >= area.x && y >= area.y && x < std::int64_t{area.x} + area.width && y < std::int64_t{area.y} + area.height;
}

}  // namespace

GdkMonitorScales::GdkMonitorScales() : display_(gdk_display_get_default()), screen_(gdk_screen_get_default()) {
  refresh();
  // A scale set through the desktop's settings may change while the program runs.
  auto monitor_listed =
      +[](GdkDisplay*, GdkMonitor*, gpointer data) { static_cast<GdkMonitorScales*>(data)->refresh(); };
  auto monitors_changed = +[](GdkScreen*, gpointer data) { static_cast<GdkMonitorScales*>(data)->refresh(); };
  if (display_) {
    g_signal_connect(display_, "monitor-added", G_CALLBACK(monitor_listed), this);
    g_signal_connect(display_, "monitor-removed", G_CALLBACK(monitor_listed), this);
  }
  if (screen_) g_signal_connect(screen_, "monitors-changed", G_CALLBACK(monitors_changed), this);
}

GdkMonitorScales::~GdkMonitorScales() {
  // The handlers hold a bare pointer to this object, so they must be gone before it is.
  if (display_) g_signal_handlers_disconnect_by_data(display_, this);
  if (screen_) g_signal_handlers_disconnect_by_data(screen_, this);
}

void GdkMonitorScales::refresh() {
  std::vector<Monitor> listed;
  const int count = display_ ? gdk_display_get_n_monitors(display_) : 0;
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display_, i);
    if (!monitor) continue;
    GdkRectangle logical{};
    gdk_monitor_get_geometry(monitor, &logical);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    // GDK reports logical units while callers pass physical ones: 1920 by 1080 at scale 2 is
    // stored as 3840 by 2160.
    listed.push_back({Rect{logical.x * scale, logical.y * scale, static_cast<std::uint32_t>(logical.width * scale),
                           static_cast<std::uint32_t>(logical.height * scale)},
                      static_cast<float>(scale)});
  }
  // Locked only for the swap, so readers never wait for the GDK calls and never see a half-built
  // list.
  std::lock_guard lock(mutex_);
  monitors_ = std::move(listed);
}

float GdkMonitorScales::scale_of(const Rect& physical_bounds) const {
  const std::int64_t cx = std::int64_t{physical_bounds.x} + physical_bounds.width / 2;
  const std::int64_t cy = std::int64_t{physical_bounds.y} + physical_bounds.height / 2;
  std::lock_guard lock(mutex_);
  for (const auto& monitor : monitors_) {
    if (holds(monitor.physical, cx, cy)) return monitor.scale;
  }
  return monitors_.empty() ? 1.0f : monitors_.front().scale;
}

}  // namespace tavrin::platform::linux_desktop
