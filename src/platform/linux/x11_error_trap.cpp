#include "platform/linux/x11_error_trap.h"

namespace tavrin::platform::linux_desktop {
namespace {

std::mutex trap_mutex;
// The trap in force; read by the handler, which Xlib calls on the thread that reads the
// failing reply (the trap's own thread for the trap's connection).
X11ErrorTrap* active_trap = nullptr;

}  // namespace

X11ErrorTrap::X11ErrorTrap(Display* display) : lock_(trap_mutex), display_(display) {
  active_trap = this;
  previous_ = XSetErrorHandler(&X11ErrorTrap::handle);
}

X11ErrorTrap::~X11ErrorTrap() {
  settle();
  XSetErrorHandler(previous_);
  active_trap = nullptr;
}

std::optional<std::string> X11ErrorTrap::sync_error() {
  settle();
  return first_error_;
}

// Once Xlib has read the reply to the last request sent (an image, a property, a list),
// it has read the errors of every request before it too: waiting for the server once more
// would only cost a round trip, while the server may be busy mapping and painting windows.
void X11ErrorTrap::settle() {
  XLockDisplay(display_);
  const bool answered = LastKnownRequestProcessed(display_) + 1 == NextRequest(display_);
  XUnlockDisplay(display_);
  if (!answered) XSync(display_, False);
}

int X11ErrorTrap::handle(Display* display, XErrorEvent* event) {
  X11ErrorTrap* trap = active_trap;
  if (trap == nullptr || display != trap->display_) {
    return trap != nullptr && trap->previous_ != nullptr ? trap->previous_(display, event) : 0;
  }
  if (!trap->first_error_) {
    char text[256] = {};
    XGetErrorText(display, event->error_code, text, sizeof text);
    trap->first_error_ = std::string(text) + " (request " + std::to_string(event->request_code) + ")";
  }
  return 0;
}

}  // namespace tavrin::platform::linux_desktop
