#pragma once
// The tray icon as a StatusNotifierItem on the session bus, registered with the item
// watcher of the desktop's tray host, and again whenever a watcher appears (a tray host
// that starts after the program or restarts); activation carries the click's position.
// While no watcher has the item, a GtkStatusIcon in the system tray instead; where
// neither has a host the icon simply does not show, which is not an error.

#include <memory>
#include <string>
#include <string_view>

#include "error/app_error.h"
#include "platform/tray_icon.h"

namespace tavrin::platform::linux_desktop {

struct TrayIconSpec {
  std::string id;
  std::string tooltip;
  // PNG bytes of the icon.
  std::string_view icon_png;
};

// Must be called on the main thread, after GTK is initialised.
Result<std::unique_ptr<TrayIcon>> create_tray_icon(const TrayIconSpec& spec, TrayClickHandler on_click);

}  // namespace tavrin::platform::linux_desktop
