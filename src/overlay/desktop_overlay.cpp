/*
 * Carries a capture's requests to the real overlay window, passing each window operation through
 * the main thread. overlay_window() builds or adopts the window once and wraps it; the wrapper
 * remembers the geometry it asked for and answers from that. Hiding and concealing look the window
 * up by label instead, so they work without the wrapper. Showing and hiding both report visibility
 * from the main thread, and hiding also advances the generation, which makes armed auto-hide
 * timers lapse.
 */
#include "overlay/desktop_overlay.h"

#include <unistd.h>

#include <cmath>

#include "capture/geometry.h"
#include "diagnostics/log.h"
#include "focus/foreground_class.h"
#include "overlay/auto_hide.h"
#include "overlay/card_entrance.h"
#include "overlay/focus_watcher.h"

namespace tavrin::overlay {
namespace {

constexpr std::string_view log_target = "jix_lumiro_lib::overlay";

platform::LogicalRect rect_of(const Rect& bounds) {
  return {double(bounds.x), double(bounds.y), double(bounds.width), double(bounds.height)};
}

}  // namespace

platform::WindowSpec overlay_window_spec() {
  platform::WindowSpec spec;
  spec.label = std::string(overlay_label);
  spec.page = "overlay.html";
  spec.title = "Tavrin";
  spec.size = {pipeline::overlay_geometry::width, pipeline::overlay_geometry::height};
  spec.resizable = true;
  spec.visible = false;
  spec.transparent = true;
  spec.decorations = false;
  spec.always_on_top = true;
  spec.focus = false;
  spec.skip_taskbar = true;
  spec.shadow = false;
  return spec;
}

Result<bool> DesktopOverlayWindow::is_visible() {
  return main_.call([&] { return window_.is_visible(); });
}

// The capture's and the resizer's interfaces share one implementation, so both update the
// remembered size.
Result<void> DesktopOverlayWindow::set_size(double width, double height) { return set_logical_size(width, height); }

Result<void> DesktopOverlayWindow::set_logical_size(double width, double height) {
  auto scale = scale_factor();
  auto done = main_.call([&] { return window_.set_size({width, height}); });
  if (done && scale) {
    std::lock_guard lock(mutex_);
    // Kept in physical pixels, the unit outer_size() answers in: 400 logical pixels at scale 1.25
    // are remembered as 500.
    requested_size_ = platform::WindowSize{static_cast<std::uint32_t>(std::lround(width * *scale)),
                                           static_cast<std::uint32_t>(std::lround(height * *scale))};
  }
  return done;
}

Result<platform::WindowSize> DesktopOverlayWindow::outer_size() {
  {
    std::lock_guard lock(mutex_);
    if (requested_size_) return *requested_size_;
  }
  // Reached only until a size is remembered. The window has no decorations, so its inner size
  // serves as the outer one.
  auto size = main_.call([&] { return window_.inner_size(); });
  if (!size) return fail(size.error());
  return platform::WindowSize{size->width, size->height};
}

Result<void> DesktopOverlayWindow::set_position(platform::WindowPosition position) {
  auto done = main_.call([&] { return window_.set_position({position.x, position.y}); });
  if (done) {
    std::lock_guard lock(mutex_);
    requested_position_ = position;
  }
  return done;
}

Result<platform::WindowPosition> DesktopOverlayWindow::outer_position() {
  {
    std::lock_guard lock(mutex_);
    if (requested_position_) return *requested_position_;
  }
  auto at = main_.call([&] { return window_.outer_position(); });
  if (!at) return fail(at.error());
  return platform::WindowPosition{at->x, at->y};
}

// The callback runs inside the same main-thread call, so shows and hides are reported in the order
// they happen. A failed show reports nothing.
Result<void> DesktopOverlayWindow::show() {
  return main_.call([&]() -> Result<void> {
    auto shown = window_.show();
    if (shown && shown_) shown_();
    return shown;
  });
}

Result<void> DesktopOverlayWindow::set_focus() {
  return main_.call([&] { return window_.set_focus(); });
}

Result<void> DesktopOverlayWindow::play_entrance() {
  return main_.call([&] { return window_.play_entrance(card_entrance); });
}

Result<double> DesktopOverlayWindow::scale_factor() {
  return main_.call([&] { return window_.scale_factor(); });
}

Result<platform::LogicalRect> DesktopOverlayWindow::outer_frame() {
  auto at = outer_position();
  if (!at) return fail(at.error());
  auto size = outer_size();
  if (!size) return fail(size.error());
  return platform::LogicalRect{double(at->x), double(at->y), double(size->width), double(size->height)};
}

// The centre decides first, so an overlay across two displays belongs to the one holding its
// middle. The second try is a point on the left edge, top_overhang below the top: a resize may
// leave the window that far above its display, and this point is then still on it. An empty
// optional means no display was found, an error that the query failed.
Result<std::optional<platform::LogicalRect>> DesktopOverlayWindow::current_display() {
  auto frame = outer_frame();
  if (!frame) return fail(frame.error());
  auto display = display_under(screen_, frame->x + frame->width / 2, frame->y + frame->height / 2);
  if (!display) return fail(display.error());
  if (!*display) display = display_under(screen_, frame->x, frame->y + pipeline::overlay_geometry::top_overhang);
  if (!display) return fail(display.error());
  if (!*display) return std::optional<platform::LogicalRect>();
  return std::optional<platform::LogicalRect>(rect_of((*display)->bounds));
}

Result<void> DesktopOverlayWindow::set_logical_position(double x, double y) {
  auto scale = scale_factor();
  if (!scale) return fail(scale.error());
  return set_position(
      {static_cast<std::int32_t>(std::lround(x * *scale)), static_cast<std::int32_t>(std::lround(y * *scale))});
}

Result<std::optional<platform::DisplayRect>> DesktopOverlay::monitor_from_point(double x, double y) {
  auto display = display_under(services_.screen, x, y);
  if (!display) return fail(display.error());
  if (!*display) return std::optional<platform::DisplayRect>();
  const DisplayInfo& d = **display;
  return std::optional<platform::DisplayRect>(platform::DisplayRect{
      double(d.bounds.x), double(d.bounds.y), double(d.bounds.width), double(d.bounds.height), double(d.scale_factor)});
}

// The lock is held while the window is built, so two callers cannot build it twice. The returned
// pointer stays owned by this object and is valid as long as it lives. Host errors are rewrapped
// as Runtime, the kind OverlayWindow's callers expect.
Result<pipeline::OverlayWindow*> DesktopOverlay::overlay_window() {
  std::lock_guard lock(mutex_);
  if (overlay_) return overlay_.get();
  auto window = services_.main.call([&]() -> Result<platform::Window*> {
    if (auto* existing = services_.windows.window(overlay_label)) return existing;
    auto built = services_.windows.create_window(overlay_window_spec());
    if (!built) return fail(AppError::runtime(built.error().log_text()));
    if (auto sticky = (*built)->set_visible_on_all_workspaces(true); !sticky) {
      return fail(AppError::runtime(sticky.error().log_text()));
    }
    return *built;
  });
  if (!window) return fail(window.error());
  overlay_ = std::make_unique<DesktopOverlayWindow>(services_.main, **window, services_.screen, [this] {
    if (services_.overlay_visibility_changed) services_.overlay_visibility_changed(true);
  });
  return overlay_.get();
}

DesktopOverlayWindow* DesktopOverlay::existing_overlay() {
  std::lock_guard lock(mutex_);
  return overlay_.get();
}

void DesktopOverlay::emit_overlay_state(const OverlayState& state) {
  // Remembered before it is sent, so a page that missed the event can still be given this state.
  services_.control.remember(state);
  services_.events.emit_to(overlay_label, overlay_state_event, overlay_state_json(state));
}

void DesktopOverlay::arm_auto_hide(std::chrono::milliseconds delay) {
  // The qualifier is needed because the member hides the free function of the same name. The
  // callback holds `this`, which must outlive the timer.
  overlay::arm_auto_hide(services_.control, services_.timers, delay, [this] { hide_overlay(); });
}

// The generation advances first, even when no window exists, so a timer armed earlier cannot hide
// a later capture. Hidden is reported whether or not the window was there, and the panel flags are
// cleared even if the main-thread call failed, so the next resize starts without a left-panel
// shift.
void DesktopOverlay::hide_overlay() {
  services_.control.advance_generation();
  auto hidden = services_.main.call([&]() -> Result<void> {
    if (auto* window = services_.windows.window(overlay_label)) (void)window->hide();
    if (services_.overlay_visibility_changed) services_.overlay_visibility_changed(false);
    return {};
  });
  if (!hidden) diagnostics::warn(log_target, "could not hide the overlay: " + hidden.error().log_text());
  services_.control.set_left_panel(false);
  services_.control.set_side_panel_open(false);
}

// The panel flag is left alone here: it changes when the page answers with a resize. Until then,
// another key press only sends the event again.
void DesktopOverlay::close_overlay() {
  if (!services_.control.side_panel_open()) return hide_overlay();
  services_.events.emit_to(overlay_label, close_panels_event, "null");
}

// The page hears the decision even when the mouse setting could not be changed. The payloads are
// JSON literals.
void DesktopOverlay::apply_conceal(bool concealed) {
  auto applied = services_.main.call([&]() -> Result<void> {
    if (auto* window = services_.windows.window(overlay_label)) (void)window->set_ignore_cursor_events(concealed);
    return {};
  });
  if (!applied)
    diagnostics::warn(log_target, "could not let mouse input through the overlay: " + applied.error().log_text());
  services_.events.emit_to(overlay_label, overlay::conceal_event, concealed ? "true" : "false");
}

bool DesktopOverlay::over_own_window(double x, double y) {
  auto owner = services_.pointer.window_owner_at({x, y});
  if (!owner) {
    diagnostics::warn(log_target, "could not tell whose window is under the cursor: " + owner.error().log_text());
    return false;
  }
  // The owner may be empty without an error, so it is tested before its process id is compared
  // with ours.
  return *owner && **owner == static_cast<std::uint32_t>(getpid());
}

// The focus question is passed as a callback because it needs the main thread. A missing main
// window or a failed focus query gives a plain false; only a failure of the main-thread call
// itself is logged.
platform::ForegroundClass DesktopOverlay::foreground_probe() {
  return focus::foreground_probe(services_.foreground, static_cast<std::uint32_t>(getpid()), [this] {
    auto focused = services_.main.call([&]() -> Result<bool> {
      auto* main = services_.windows.window("main");
      if (!main) return false;
      auto is_focused = main->is_focused();
      return is_focused && *is_focused;
    });
    // Unknown counts as not focused.
    if (!focused)
      diagnostics::warn(log_target, "could not tell whether the main window is focused: " + focused.error().log_text());
    return focused.value_or(false);
  });
}

}  // namespace tavrin::overlay
