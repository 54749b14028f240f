// A second X client for the end-to-end tests. "x11_key_grabber ctrl+alt+k" grabs that
// combination on the root window and prints "grabbed" (or "refused"); "--window CLASS"
// maps a window of that class owned by this process and prints its id, then a line such
// as "press ctrl+shift+c" for every key press it receives. Either way it holds on until
// its standard input closes.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool refused = false;

int on_error(Display*, XErrorEvent* event) {
  if (event->error_code == BadAccess) refused = true;
  return 0;
}

bool grab(Display* x, std::string combo) {
  unsigned int modifiers = 0;
  std::size_t plus;
  while ((plus = combo.find('+')) != std::string::npos) {
    std::string word = combo.substr(0, plus);
    combo = combo.substr(plus + 1);
    if (word == "ctrl") modifiers |= ControlMask;
    if (word == "alt") modifiers |= Mod1Mask;
    if (word == "shift") modifiers |= ShiftMask;
    if (word == "super") modifiers |= Mod4Mask;
  }
  KeySym keysym = XStringToKeysym(combo.c_str());
  KeyCode code = XKeysymToKeycode(x, keysym);
  XSetErrorHandler(on_error);
  XGrabKey(x, code, modifiers, DefaultRootWindow(x), False, GrabModeAsync, GrabModeAsync);
  XSync(x, False);
  return code != 0 && !refused;
}

Window window_of_class(Display* x, const char* res_class) {
  Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 100, 100, 300, 200, 0, 0, 0xffffff);
  XClassHint hint{const_cast<char*>("helper"), const_cast<char*>(res_class)};
  XSetClassHint(x, window, &hint);
  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = True;
  XSetWMHints(x, window, &hints);
  unsigned long pid = static_cast<unsigned long>(getpid());
  XChangeProperty(x, window, XInternAtom(x, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  XStoreName(x, window, res_class);
  XSelectInput(x, window, KeyPressMask);
  XMapWindow(x, window);
  XSync(x, False);
  return window;
}

void print_press(const XKeyEvent& key) {
  std::string combo;
  if (key.state & ControlMask) combo += "ctrl+";
  if (key.state & Mod1Mask) combo += "alt+";
  if (key.state & ShiftMask) combo += "shift+";
  // The key as unshifted, so that Shift+C reads "shift+c".
  KeySym keysym = XLookupKeysym(const_cast<XKeyEvent*>(&key), 0);
  const char* name = XKeysymToString(keysym);
  combo += name ? name : "?";
  std::printf("press %s\n", combo.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  Display* x = XOpenDisplay(nullptr);
  if (!x) return 1;
  if (std::strcmp(argv[1], "--window") == 0 && argc >= 3) {
    std::printf("%lu\n", window_of_class(x, argv[2]));
  } else {
    std::puts(grab(x, argv[1]) ? "grabbed" : "refused");
  }
  std::fflush(stdout);
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {ConnectionNumber(x), POLLIN, 0}};
  for (;;) {
    while (XPending(x) > 0) {
      XEvent event;
      XNextEvent(x, &event);
      if (event.type == KeyPress) print_press(event.xkey);
    }
    if (poll(fds, 2, 1000) < 0) break;
    if (fds[0].revents) {
      char buffer[64];
      if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) break;
    }
  }
  XCloseDisplay(x);
  return 0;
}
