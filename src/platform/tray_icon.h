#pragma once

#include <functional>

#include "platform/desktop_geometry.h"

namespace tavrin::platform {

// A release of any mouse button on the tray icon: the icon's rectangle, or the click's
// point as a rectangle without size when the tray host tells only that.
struct TrayIconClick {
  LogicalRect icon;
  // Whether the rectangle is in physical pixels (else logical).
  bool physical = true;
};

using TrayClickHandler = std::function<void(const TrayIconClick&)>;

// The program's icon in the notification area, for as long as the object lives.
class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  // Whether a tray host shows the icon now (main thread).
  virtual bool shown() const = 0;
};

}  // namespace tavrin::platform
