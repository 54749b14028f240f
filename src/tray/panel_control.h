#pragma once
// The tray panel: a click on the tray icon toggles it beside the icon, it hides when it
// loses the focus, and its page resizes it while it stays anchored to the icon.

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

#include "cache/monotonic_clock.h"
#include "error/app_error.h"
#include "tray/panel_position.h"

namespace tavrin::tray {

inline constexpr std::chrono::milliseconds reopen_guard{250};

// The panel window's operations, in logical pixels.
class PanelWindow {
 public:
  virtual ~PanelWindow() = default;
  virtual Result<bool> is_visible() = 0;
  virtual Result<void> hide() = 0;
  virtual Result<void> show() = 0;
  virtual Result<void> set_focus() = 0;
  // Inner height divided by the window's own scale.
  virtual Result<double> logical_inner_height() = 0;
  virtual Result<void> set_logical_size(double width, double height) = 0;
  virtual Result<void> set_logical_position(double x, double y) = 0;
};

// A release of a mouse button on the tray icon; its rectangle as the tray host gave it.
struct TrayClick {
  platform::LogicalRect icon;
  bool in_physical_pixels = false;
};

struct TrayContext {
  // The panel window, created when missing.
  std::function<Result<PanelWindow*>()> panel;
  // The primary display's scale factor, 1 without one.
  std::function<double()> primary_scale;
  DisplayAtPoint display_at;
};

class PanelControl {
 public:
  explicit PanelControl(cache::MonotonicClock clock = cache::system_monotonic_clock()) : clock_(std::move(clock)) {}

  // Hides the panel and, when that worked, remembers when.
  void hide_panel(PanelWindow* panel);

  // Toggles the panel; failures are logged as "tray panel failed: ...".
  void on_tray_click(const TrayContext& context, const TrayClick& click);

  // The resize_panel command; no panel is success.
  Result<void> resize_panel(PanelWindow* panel, double height, const DisplayAtPoint& display_at);

  std::optional<platform::LogicalRect> last_tray_rect() const;

 private:
  Result<void> open_beside(const TrayContext& context, PanelWindow& panel, const TrayClick& click);
  bool hidden_just_now();

  cache::MonotonicClock clock_;
  mutable std::mutex hide_mutex_;
  std::optional<cache::Instant> last_hide_;
  mutable std::mutex rect_mutex_;
  std::optional<platform::LogicalRect> last_rect_;
};

}  // namespace tavrin::tray
