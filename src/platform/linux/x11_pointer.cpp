#include "platform/linux/x11_pointer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cmath>

#include "platform/linux/x11_error_trap.h"

namespace tavrin::platform::linux_desktop {
namespace {

// A window manager puts each client into a frame of its own, and a toolkit may nest a
// window or two: the client that names its process lies a few levels below the top.
constexpr int owner_search_depth = 3;

std::optional<std::uint32_t> process_of(Display* display, Window window, Atom pid_atom, int depth) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data) {
    std::optional<std::uint32_t> pid;
    if (type == XA_CARDINAL && format == 32 && count == 1)
      pid = static_cast<std::uint32_t>(*reinterpret_cast<unsigned long*>(data));
    XFree(data);
    if (pid) return pid;
  }
  if (depth == 0) return std::nullopt;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int child_count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &child_count)) return std::nullopt;
  std::optional<std::uint32_t> found;
  for (unsigned int i = child_count; i-- > 0 && !found;) found = process_of(display, children[i], pid_atom, depth - 1);
  if (children) XFree(children);
  return found;
}

}  // namespace

X11Pointer::~X11Pointer() {
  if (display_) XCloseDisplay(display_);
}

Result<void> X11Pointer::open() {
  if (display_) return {};
  display_ = XOpenDisplay(display_name_.empty() ? nullptr : display_name_.c_str());
  if (!display_) return fail(AppError::runtime("cannot open the X display"));
  return {};
}

Result<platform::CursorPoint> X11Pointer::cursor_position() {
  std::lock_guard lock(mutex_);
  if (auto opened = open(); !opened) return fail(opened.error());
  X11ErrorTrap trap(display_);
  Window root_return = 0, child = 0;
  int root_x = 0, root_y = 0, x = 0, y = 0;
  unsigned int mask = 0;
  Bool on_screen =
      XQueryPointer(display_, DefaultRootWindow(display_), &root_return, &child, &root_x, &root_y, &x, &y, &mask);
  if (trap.sync_error() || !on_screen) return fail(AppError::runtime("the pointer is not on this screen"));
  return platform::CursorPoint{static_cast<double>(root_x), static_cast<double>(root_y)};
}

Result<std::optional<std::uint32_t>> X11Pointer::window_owner_at(platform::CursorPoint point) {
  std::lock_guard lock(mutex_);
  if (auto opened = open(); !opened) return fail(opened.error());
  X11ErrorTrap trap(display_);
  const Window root = DefaultRootWindow(display_);
  Window top = 0;
  int x = 0, y = 0;
  // The topmost child of the root at the point, frames and stacking as the server has them;
  // a window that lets the pointer through (its input shape empty) is passed over.
  XTranslateCoordinates(display_, root, root, static_cast<int>(std::lround(point.x)),
                        static_cast<int>(std::lround(point.y)), &x, &y, &top);
  std::optional<std::uint32_t> owner;
  if (top != 0) owner = process_of(display_, top, XInternAtom(display_, "_NET_WM_PID", False), owner_search_depth);
  // The window may have gone meanwhile.
  if (auto error = trap.sync_error()) return fail(AppError::runtime("the window under the pointer: " + *error));
  return owner;
}

}  // namespace tavrin::platform::linux_desktop
