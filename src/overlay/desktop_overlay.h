#pragma once
// The overlay and the capture's desktop side on the real window host: the overlay
// window built hidden, its stages delivered to its page, hiding and the auto-hide on the
// main loop, the display under a point, the cursor, the clipboard and the window in front.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "overlay/overlay_control.h"
#include "overlay/overlay_resize.h"
#include "pipeline/capture_desktop.h"
#include "platform/clipboard.h"
#include "platform/event_emitter.h"
#include "platform/foreground_window.h"
#include "platform/main_loop_timers.h"
#include "platform/pointer.h"
#include "platform/screen_source.h"
#include "platform/window.h"
#include "platform/window_host.h"
#include "runtime/main_thread_call.h"
#include "system/probe.h"

namespace tavrin::overlay {

// Asks the overlay page to close its side panels.
inline constexpr std::string_view close_panels_event = "jix://close-panels";

// The overlay window as it is built: hidden, undecorated, transparent, above, out of the
// task bar, not focused when shown.
platform::WindowSpec overlay_window_spec();

// A window seen through the main thread, remembering the geometry last asked for: X11
// carries out moves later, and a read-back in between would see the old place.
class DesktopOverlayWindow final : public pipeline::OverlayWindow, public ResizableOverlay {
 public:
  DesktopOverlayWindow(runtime::MainThreadCaller& main, platform::Window& window, const platform::ScreenSource& screen,
                       std::function<void()> shown)
      : main_(main), window_(window), screen_(screen), shown_(std::move(shown)) {}

  Result<bool> is_visible() override;
  Result<void> set_size(double width, double height) override;
  Result<platform::WindowSize> outer_size() override;
  Result<void> set_position(platform::WindowPosition position) override;
  Result<platform::WindowPosition> outer_position() override;
  Result<void> show() override;
  Result<void> set_focus() override;
  Result<void> play_entrance() override;

  Result<double> scale_factor() override;
  Result<platform::LogicalRect> outer_frame() override;
  Result<std::optional<platform::LogicalRect>> current_display() override;
  Result<void> set_logical_size(double width, double height) override;
  Result<void> set_logical_position(double x, double y) override;

 private:
  runtime::MainThreadCaller& main_;
  platform::Window& window_;
  const platform::ScreenSource& screen_;
  // Told on the main thread once the window was shown.
  std::function<void()> shown_;
  std::mutex mutex_;
  std::optional<platform::WindowPosition> requested_position_;
  std::optional<platform::WindowSize> requested_size_;
};

struct DesktopOverlayServices {
  runtime::MainThreadCaller& main;
  platform::WindowHost& windows;
  platform::EventEmitter& events;
  platform::Clipboard& clipboard;
  platform::MainLoopTimers& timers;
  const platform::ScreenSource& screen;
  platform::Pointer& pointer;
  platform::ForegroundWindowQuery& foreground;
  OverlayControl& control;
  system::Probe& probe;
  // Told on the main thread after the overlay was shown (true) or hidden (false).
  std::function<void(bool shown)> overlay_visibility_changed;
};

class DesktopOverlay final : public pipeline::CaptureOverlay,
                             public pipeline::DisplayUnderPoint,
                             public pipeline::CursorQuery,
                             public pipeline::ClipboardWriter,
                             public pipeline::CaptureProbes {
 public:
  explicit DesktopOverlay(DesktopOverlayServices services) : services_(services) {}

  // What a capture is given of the desktop: all of it here.
  pipeline::CaptureDesktop capture_desktop() { return {*this, *this, *this, *this, *this}; }

  Result<std::optional<platform::DisplayRect>> monitor_from_point(double x, double y) override;
  Result<pipeline::OverlayWindow*> overlay_window() override;
  Result<void> on_window_thread(const std::function<Result<void>()>& work) override {
    return services_.main.call([&] { return work(); });
  }
  std::uint64_t advance_overlay_generation() override { return services_.control.advance_generation(); }
  bool left_panel_open() override { return services_.control.left_panel(); }
  void clear_left_panel() override {
    services_.control.set_left_panel(false);
    services_.control.set_side_panel_open(false);
  }
  void reset_conceal_state() override { services_.control.exchange_conceal_state(ConcealState::Undetermined); }
  void emit_overlay_state(const OverlayState& state) override;
  void arm_auto_hide(std::chrono::milliseconds delay) override;
  Result<platform::CursorPoint> cursor_position() override { return services_.pointer.cursor_position(); }
  bool over_own_window(double x, double y) override;
  Result<void> write_clipboard(std::string_view text) override { return services_.clipboard.write_text(text); }
  platform::ForegroundClass foreground_probe() override;
  void discard_screen_access() override { services_.probe.discard_screen_access(); }

  // Advances the generation, hides the overlay when it exists, clears the panel flags.
  void hide_overlay();
  // The close-overlay key: with a side panel open its page closes the panels and the
  // overlay stays up, as Escape does on the page; else the overlay hides.
  void close_overlay();
  // The overlay window when it exists (main thread), without building it.
  DesktopOverlayWindow* existing_overlay();
  // Mouse input passes through (or not) and the page hears "jix://conceal".
  void apply_conceal(bool concealed);

 private:
  DesktopOverlayServices services_;
  std::mutex mutex_;
  std::unique_ptr<DesktopOverlayWindow> overlay_;
};

}  // namespace tavrin::overlay
