#include "platform/linux/x11_pointer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cmath>

#include "platform/linux/x11_error_trap.h"

namespace tavrin::platform::linux_desktop {
namespace {

// A window manager puts each client into a frame of its own, and a toolkit may nest a
// window or two: the window that names its process lies a few levels below the top.
constexpr int owner_search_depth = 6;

std::optional<std::uint32_t> process_of(Display* display, Window window, Atom pid_atom) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) !=
          Success ||
      !data) {
    return std::nullopt;
  }
  std::optional<std::uint32_t> pid;
  if (type == XA_CARDINAL && format == 32 && count == 1)
    pid = static_cast<std::uint32_t>(*reinterpret_cast<unsigned long*>(data));
  XFree(data);
  return pid;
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
  const Atom pid_atom = XInternAtom(display_, "_NET_WM_PID", False);
  const int x = static_cast<int>(std::lround(point.x));
  const int y = static_cast<int>(std::lround(point.y));
  // Down the windows that hold the point, topmost first at each level, as the server
  // stacks and shapes them: a window that lets the pointer through (an empty input
  // shape) holds no point, and the path ends at its frame.
  std::optional<std::uint32_t> owner;
  Window parent = root;
  for (int depth = 0; depth < owner_search_depth && !owner; ++depth) {
    Window child = 0;
    int inner_x = 0, inner_y = 0;
    if (!XTranslateCoordinates(display_, root, parent, x, y, &inner_x, &inner_y, &child) || child == 0) break;
    owner = process_of(display_, child, pid_atom);
    parent = child;
  }
  // The window may have gone meanwhile.
  if (auto error = trap.sync_error()) return fail(AppError::runtime("the window under the pointer: " + *error));
  return owner;
}

}  // namespace tavrin::platform::linux_desktop
