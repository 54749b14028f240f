#pragma once
// The desktop's windows as the core sees them: each holds one page and is found by its
// label ("main", "overlay", "panel"). Every operation runs on the main thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "error/app_error.h"
#include "platform/window_entrance.h"

namespace tavrin::platform {

struct LogicalSize {
  double width = 0;
  double height = 0;
};

struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// What a window is created with.
struct WindowSpec {
  std::string label;
  // An embedded page such as "index.html".
  std::string page;
  std::string title;
  LogicalSize size;
  std::optional<LogicalSize> min_size;
  bool center = false;
  bool decorations = true;
  bool resizable = true;
  bool visible = true;
  bool focus = true;
  bool transparent = false;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool shadow = true;
};

// PageReloaded: the page's web process ended unexpectedly; the page is loading again, unless
// its process ended too often in a short time.
enum class WindowEvent { CloseRequested, Focused, Unfocused, Resized, Moved, PageReloaded };

class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;

  virtual Result<void> show() = 0;
  virtual Result<void> hide() = 0;
  virtual Result<void> close() = 0;
  virtual Result<void> minimize() = 0;
  virtual Result<void> unminimize() = 0;
  virtual Result<void> toggle_maximize() = 0;
  virtual Result<void> set_focus() = 0;
  // Draws `entrance` over what the page shows from now on (see window_entrance.h); a new
  // one starts it again, hiding the window ends it.
  virtual Result<void> play_entrance(const WindowEntrance& entrance) = 0;
  // Starts moving the window with the pointer, as a press on a title bar does.
  virtual Result<void> start_dragging() = 0;

  virtual Result<bool> is_visible() const = 0;
  virtual Result<bool> is_maximized() const = 0;
  virtual Result<bool> is_minimized() const = 0;
  virtual Result<bool> is_focused() const = 0;
  // Whether the window manager offers to minimise this window (none does without one).
  virtual bool can_minimize() const = 0;

  virtual Result<void> set_size(LogicalSize size) = 0;
  virtual Result<void> set_position(PhysicalPosition position) = 0;
  virtual Result<PhysicalPosition> outer_position() const = 0;
  virtual Result<PhysicalSize> inner_size() const = 0;
  virtual Result<double> scale_factor() const = 0;
  virtual Result<void> set_always_on_top(bool on) = 0;
  virtual Result<void> set_visible_on_all_workspaces(bool on) = 0;
  // Lets mouse input pass through to whatever is below.
  virtual Result<void> set_ignore_cursor_events(bool ignore) = 0;

  // Replaces the window's event handler. A close request never closes the window by
  // itself while a handler is set: the handler decides.
  virtual void on_event(std::function<void(WindowEvent)> handler) = 0;
};

}  // namespace tavrin::platform
