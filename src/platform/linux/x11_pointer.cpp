#include "platform/linux/x11_pointer.h"

#include <X11/Xlib.h>

#include "platform/linux/x11_error_trap.h"

namespace tavrin::platform::linux_desktop {

X11Pointer::~X11Pointer() {
  if (display_) XCloseDisplay(display_);
}

Result<platform::CursorPoint> X11Pointer::cursor_position() {
  std::lock_guard lock(mutex_);
  if (!display_) {
    display_ = XOpenDisplay(display_name_.empty() ? nullptr : display_name_.c_str());
    if (!display_) return fail(AppError::runtime("cannot open the X display"));
  }
  X11ErrorTrap trap(display_);
  Window root_return = 0, child = 0;
  int root_x = 0, root_y = 0, x = 0, y = 0;
  unsigned int mask = 0;
  Bool on_screen =
      XQueryPointer(display_, DefaultRootWindow(display_), &root_return, &child, &root_x, &root_y, &x, &y, &mask);
  if (trap.sync_error() || !on_screen) return fail(AppError::runtime("the pointer is not on this screen"));
  return platform::CursorPoint{static_cast<double>(root_x), static_cast<double>(root_y)};
}

}  // namespace tavrin::platform::linux_desktop
