#pragma once
// The window in front on X11: the window manager's _NET_ACTIVE_WINDOW, its _NET_WM_PID
// and WM_CLASS, and the process's executable from /proc. Runs on a connection of its
// own with X errors trapped (the active window may already be gone). The root's property
// is read when it changes, and a window is examined once while it stays in front.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foreground_window.h"

typedef struct _XDisplay Display;

namespace tavrin::platform::linux_desktop {

class X11ForegroundWindow final : public ForegroundWindowQuery {
 public:
  explicit X11ForegroundWindow(std::string display_name = {}, std::filesystem::path proc = "/proc")
      : display_name_(std::move(display_name)), proc_(std::move(proc)) {}
  ~X11ForegroundWindow() override;
  X11ForegroundWindow(const X11ForegroundWindow&) = delete;
  X11ForegroundWindow& operator=(const X11ForegroundWindow&) = delete;

  Result<ForegroundWindow> foreground() override;

 private:
  std::mutex mutex_;
  std::string display_name_;
  std::filesystem::path proc_;
  Display* display_ = nullptr;
  unsigned long active_atom_ = 0;
  unsigned long pid_atom_ = 0;
  // The root window's _NET_ACTIVE_WINDOW as last read; empty once it changed since.
  std::optional<unsigned long> active_;
  // Takes the events queued on this connection: changes of the root's active window and
  // the destruction or property changes of the window last examined.
  void take_events();

  // The window last examined (an X window id) and what it was found to be.
  struct Examined {
    unsigned long window = 0;
    ForegroundWindow found;
    bool changed = false;
  };
  std::optional<Examined> last_;
};

// The program a process runs: argv[0] when it names a Windows program (one run through a
// compatibility layer), otherwise the /proc/<pid>/exe link. Empty when neither reads.
std::string process_program_path(const std::filesystem::path& proc, std::uint32_t pid);

}  // namespace tavrin::platform::linux_desktop
