/*
 * Finds the window in front through a property of the root window, then names its program from the
 * window's process id and class. The active window's id and the last examined window are kept
 * between calls; take_events goes through the received events first and invalidates whichever of
 * them has changed. The display is opened on the first call that needs it, and foreground() holds
 * the mutex throughout because the connection and the kept results are shared.
 */
#include "platform/linux/x11_foreground_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "platform/linux/x11_error_trap.h"

namespace tavrin::platform::linux_desktop {
namespace {

std::optional<unsigned long> long_property(Display* display, Window window, Atom property, Atom type) {
  Atom actual_type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 1, False, type, &actual_type, &format, &count, &after, &data) !=
      Success) {
    return std::nullopt;
  }
  std::optional<unsigned long> value;
  // Xlib delivers format 32 items as unsigned long, which is 8 bytes on 64-bit Linux, hence the
  // cast. A property that does not exist still returns Success, but with the type None, and so
  // fails the type test.
  if (data && actual_type == type && format == 32 && count == 1) value = *reinterpret_cast<unsigned long*>(data);
  if (data) XFree(data);
  return value;
}

bool ends_with_exe(const std::string& text) {
  if (text.size() < 4) return false;
  std::string tail = text.substr(text.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".exe";
}

std::string trimmed(std::string text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && blank(text[start])) ++start;
  return text.substr(start);
}

// Both kinds of slash separate folders, because the path may be a Windows one: "C:\Games\play.exe"
// gives "play". A dot at the start is part of the name, so ".hidden" stays whole.
std::string stem_of(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

std::string process_program_path(const std::filesystem::path& proc, std::uint32_t pid) {
  std::filesystem::path folder = proc / std::to_string(pid);
  std::ifstream cmdline(folder / "cmdline", std::ios::binary);
  std::string arguments((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
  // The arguments in cmdline are separated by NUL. Without one, find gives npos and the whole text
  // is taken; an unreadable file gives an empty string.
  std::string first = arguments.substr(0, arguments.find('\0'));
  // For a Windows program run through Wine, the exe link names the loader, so the first argument
  // is the better answer.
  if (ends_with_exe(first)) return first;
  std::error_code error;
  auto exe = std::filesystem::read_symlink(folder / "exe", error);
  if (!error) return exe.string();
  return first;
}

void X11ForegroundWindow::take_events() {
  XEvent event;
  while (XPending(display_) > 0) {
    XNextEvent(display_, &event);
    if (event.type == PropertyNotify && event.xproperty.window == DefaultRootWindow(display_) &&
        event.xproperty.atom == active_atom_) {
      // Only forgets the id; foreground() reads it again, so several changes in the queue cost one
      // read.
      active_.reset();
    }
    if (!last_) continue;
    const bool destroyed = event.type == DestroyNotify && event.xdestroywindow.window == last_->window;
    const bool property = event.type == PropertyNotify && event.xproperty.window == last_->window;
    // Marked rather than reset, because foreground() still needs the old window's id to withdraw
    // its event selection.
    if (destroyed || property) last_->changed = true;
  }
}

X11ForegroundWindow::~X11ForegroundWindow() {
  if (display_) XCloseDisplay(display_);
}

Result<ForegroundWindow> X11ForegroundWindow::foreground() {
  std::lock_guard lock(mutex_);
  if (!display_) {
    display_ = XOpenDisplay(display_name_.empty() ? nullptr : display_name_.c_str());
    if (!display_) return fail(AppError::runtime("cannot open the X display"));
    active_atom_ = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    pid_atom_ = XInternAtom(display_, "_NET_WM_PID", False);
    XSelectInput(display_, DefaultRootWindow(display_), PropertyChangeMask);
  }
  // The watcher asks every 300 ms and the window in front seldom changes: the root's
  // property is read again only when it changed, and a window is examined again only
  // when it is new, was destroyed or changed a property since. Without a change a call
  // only looks at the events already received.
  take_events();
  if (!active_) {
    // The root window always exists: its property is read without the trap's round trips.
    auto read = long_property(display_, DefaultRootWindow(display_), active_atom_, XA_WINDOW);
    if (!read) return fail(AppError::runtime("no window is in front"));
    active_ = *read;
  }
  // A window manager may set the property to 0 when no window is active. That value is kept too,
  // so later calls fail here without a request until the property changes.
  if (*active_ == 0) return fail(AppError::runtime("no window is in front"));
  Window window = static_cast<Window>(*active_);
  if (last_ && last_->window == window && !last_->changed) return last_->found;

  // The block ends this trap before the next one is made: each trap holds a process-wide mutex,
  // and a second on the same thread would wait for the first forever.
  if (last_) {
    // The window may be gone by now: its error is trapped here and ignored.
    X11ErrorTrap forget(display_);
    XSelectInput(display_, last_->window, NoEventMask);
  }
  last_.reset();
  X11ErrorTrap trap(display_);
  // Events are selected before the properties are read, so a change during the examination is
  // still queued and makes the next call examine the window again.
  XSelectInput(display_, window, StructureNotifyMask | PropertyChangeMask);

  ForegroundWindow out;
  auto pid = long_property(display_, window, pid_atom_, XA_CARDINAL);
  XClassHint hint{};
  Status has_class = XGetClassHint(display_, window, &hint);
  std::string class_name = has_class && hint.res_class ? trimmed(hint.res_class) : "";
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  // The values read above count only once no request has failed, for instance because the window
  // closed meanwhile. last_ is still empty on this and the later error returns, so the next call
  // examines afresh.
  if (auto error = trap.sync_error())
    return fail(AppError::runtime("the window in front cannot be examined: " + *error));

  if (pid) {
    out.process_id = static_cast<std::uint32_t>(*pid);
    out.executable_path = process_program_path(proc_, out.process_id);
    if (out.executable_path.empty()) return fail(AppError::runtime("the program in front cannot be examined"));
  } else if (class_name.empty()) {
    return fail(AppError::runtime("the window in front names no program"));
  }
  // The class is preferred. The file's name is needed only when a process id led to a path, since
  // a window with neither was refused above.
  out.application_name = class_name.empty() ? stem_of(out.executable_path) : class_name;
  last_ = Examined{window, out, false};
  return out;
}

}  // namespace tavrin::platform::linux_desktop
