#pragma once
// What the capture trigger and the capture job are given of the desktop, one interface
// per concern: the overlay window and its process-wide state, the display under a point,
// the cursor, the clipboard, and the probes of the window in front and of screen access.
//
// The desktop carries every window and clipboard operation to the main thread through
// one ordered queue; the calls below return when the main thread has answered, so the job
// (on a pool thread) sees its operations happen in the order it made them.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "error/app_error.h"
#include "pipeline/overlay_state.h"
#include "platform/desktop_geometry.h"
#include "platform/foreground_window.h"

namespace tavrin::pipeline {

// The overlay window's operations. A failure carries the framework's text (Runtime).
class OverlayWindow {
 public:
  virtual ~OverlayWindow() = default;
  virtual Result<bool> is_visible() = 0;
  // Logical pixels.
  virtual Result<void> set_size(double width, double height) = 0;
  // Physical pixels, frame included.
  virtual Result<platform::WindowSize> outer_size() = 0;
  virtual Result<void> set_position(platform::WindowPosition position) = 0;
  virtual Result<platform::WindowPosition> outer_position() = 0;
  virtual Result<void> show() = 0;
  virtual Result<void> set_focus() = 0;
  // Fades and moves the overlay's new card in (the page paints it once, at rest).
  virtual Result<void> play_entrance() = 0;
};

// The overlay window and its process-wide state.
class CaptureOverlay {
 public:
  virtual ~CaptureOverlay() = default;

  // The overlay window, created on first use.
  virtual Result<OverlayWindow*> overlay_window() = 0;
  // Runs `work` on the thread that owns the windows and waits for it: its window
  // operations then take one turn of that thread's loop instead of one turn each.
  virtual Result<void> on_window_thread(const std::function<Result<void>()>& work) = 0;

  // Advances the overlay generation counter, so that a pending auto-hide no longer
  // applies; returns the new value.
  virtual std::uint64_t advance_overlay_generation() = 0;
  // The overlay's left side panel is open (the window stands further left).
  virtual bool left_panel_open() = 0;
  virtual void clear_left_panel() = 0;
  // Makes the focus watcher apply and announce its conceal decision on its next tick.
  virtual void reset_conceal_state() = 0;

  // Remembers the state as the last one and sends it to the overlay page; a failed
  // delivery has no further effect.
  virtual void emit_overlay_state(const OverlayState& state) = 0;
  // Hides the overlay after `delay` unless the generation counter moves meanwhile.
  virtual void arm_auto_hide(std::chrono::milliseconds delay) = 0;
};

class DisplayUnderPoint {
 public:
  virtual ~DisplayUnderPoint() = default;
  // The display containing the point; none when no display does.
  virtual Result<std::optional<platform::DisplayRect>> monitor_from_point(double x, double y) = 0;
};

class CursorQuery {
 public:
  virtual ~CursorQuery() = default;
  virtual Result<platform::CursorPoint> cursor_position() = 0;
  // The topmost window at the point (physical desktop pixels) is known to be one of this
  // program's; false when nothing or something else is there, or it cannot be told.
  virtual bool over_own_window(double x, double y) = 0;
};

class ClipboardWriter {
 public:
  virtual ~ClipboardWriter() = default;
  virtual Result<void> write_clipboard(std::string_view text) = 0;
};

class CaptureProbes {
 public:
  virtual ~CaptureProbes() = default;
  virtual platform::ForegroundClass foreground_probe() = 0;
  // Empties the system probe's cached screen-access answer.
  virtual void discard_screen_access() = 0;
};

struct CaptureDesktop {
  CaptureOverlay& overlay;
  DisplayUnderPoint& displays;
  CursorQuery& cursor;
  ClipboardWriter& clipboard;
  CaptureProbes& probes;
};

}  // namespace tavrin::pipeline
