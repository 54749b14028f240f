/*
 * Joins shortcuts, overlay, tray panel, focus watcher and capture into one object that the set-up
 * steps and the page commands drive. add_setup_steps hands out closures over this object; setup
 * runs them to create the tray icon and windows, register the keys and start the watcher thread.
 * The parts meet in shared members: control_, overlay_visibility_ and a single capture context.
 * Key registration, the pause flag and the watcher's window lookup go through main_, so they take
 * place on the main thread. AppState and History must be set before capture_context or
 * register_global_shortcuts runs.
 */
#include "lib/desktop_features.h"

#include "capture/geometry.h"
#include "diagnostics/log.h"
#include "history/history.h"
#include "overlay/focus_watcher.h"
#include "pipeline/capture_trigger.h"
#include "runtime/thread.h"
#include "shortcuts/global_shortcut_handler.h"
#include "tray/desktop_panel_window.h"

namespace tavrin {
namespace {

constexpr std::string_view log_target = "jix_lumiro_lib::shell_features";

}  // namespace

// The initialisers run in the order the header declares the members, so main_, control_ and probe_
// exist before overlay_ is built from them. The services come from platform_, not from the
// parameter, which has been moved from by then. The overlay's callback keeps this, so a copy of
// the object would leave it pointing at the original.
DesktopFeatures::DesktopFeatures(App& app, DesktopPlatform platform)
    : app_(app),
      platform_(std::move(platform)),
      main_([&windows = app.windows()](std::function<void()> work) { windows.post_to_main(std::move(work)); }),
      widget_keys_(platform_.shortcuts),
      probe_(platform_.screen, platform_.processes),
      overlay_(std::make_unique<overlay::DesktopOverlay>(overlay::DesktopOverlayServices{
          main_, app.windows(), app.events(), app.clipboard(), platform_.timers, platform_.screen, platform_.pointer,
          platform_.foreground, control_, probe_, [this](bool shown) {
            overlay_visibility_.set_shown(shown);
            if (shown) {
              widget_keys_.overlay_shown();
            } else {
              widget_keys_.overlay_hidden();
            }
          }})) {}

// Dereferences what the set-up step stored, so it may be called only once AppState is set.
AppState& DesktopFeatures::state() { return *app_.states().app.get(); }

// The closures keep this and run later, so the object must live as long as the steps and the
// window handlers can run.
void DesktopFeatures::add_setup_steps(SetupSteps& steps) {
  steps.create_tray_icon = [this](App&) -> Result<void> {
    auto icon = platform_.create_tray_icon([this](const platform::TrayIconClick& click) { on_tray_click(click); });
    if (!icon) return fail(icon.error());
    tray_icon_ = std::move(*icon);
    return {};
  };
  // Answers false until create_tray_icon has succeeded, so a close request before then does not
  // hide the window.
  steps.tray_icon_shown = [this] { return tray_icon_ && tray_icon_->shown(); };
  steps.create_panel_window = [this](App&) { return create_panel_window(); };
  steps.create_overlay_window = [this](App&) -> Result<void> {
    auto window = overlay_->overlay_window();
    if (!window) return fail(window.error());
    // A page loaded again after its web process ended has no card to show.
    if (auto* overlay = app_.windows().window(overlay::overlay_label)) {
      overlay->on_event([this](platform::WindowEvent event) {
        if (event == platform::WindowEvent::PageReloaded) overlay_->hide_overlay();
      });
    }
    return {};
  };
  steps.register_global_shortcuts = [this](App&) { (void)register_global_shortcuts(); };
  // A key recording the page had started ended with it; left paused, the capture key
  // would stay dead until the program restarts.
  steps.main_page_reloaded = [this] { pause_global_shortcuts(false); };
  steps.start_focus_watcher = [this](App&) { return start_focus_watcher(); };
}

Result<void> DesktopFeatures::create_panel_window() {
  auto built = app_.windows().create_window(tray::panel_window_spec());
  if (!built) return fail(AppError::runtime(built.error().log_text()));
  if (auto sticky = (*built)->set_visible_on_all_workspaces(true); !sticky)
    return fail(AppError::runtime(sticky.error().log_text()));
  // Stored only once both calls above have succeeded, so a non-null panel_window_ means a window
  // that was also made visible on all workspaces.
  panel_window_ = std::make_unique<tray::DesktopPanelWindow>(main_, **built);
  (*built)->on_event([this](platform::WindowEvent event) {
    if (event == platform::WindowEvent::Unfocused) panel_.hide_panel(panel_window());
  });
  return {};
}

tray::PanelWindow* DesktopFeatures::panel_window() { return panel_window_.get(); }

tray::DisplayAtPoint DesktopFeatures::display_at() const {
  const platform::ScreenSource& screen = platform_.screen;
  return [&screen](double x, double y) -> Result<std::optional<tray::PanelDisplay>> {
    // Three outcomes stay apart: a failed query is an error, a point on no display is an empty
    // optional, and a hit carries bounds and scale.
    auto display = display_under(screen, x, y, PointUnits::Logical);
    if (!display) return fail(display.error());
    if (!*display) return std::optional<tray::PanelDisplay>();
    const DisplayInfo& d = **display;
    // A scale of 0 or less is reported as 1.0, so a caller can divide by it; 1.5 passes through
    // unchanged.
    double s = d.scale_factor > 0 ? d.scale_factor : 1.0;
    return std::optional<tray::PanelDisplay>(tray::PanelDisplay{
        {double(d.bounds.x), double(d.bounds.y), double(d.bounds.width), double(d.bounds.height)}, s});
  };
}

void DesktopFeatures::on_tray_click(const platform::TrayIconClick& click) {
  tray::TrayContext context{[this]() -> Result<tray::PanelWindow*> {
                              if (!panel_window_) {
                                // The tray icon is made before the panel window, so a click can
                                // come first; the window is then built here.
                                if (auto made = create_panel_window(); !made) return fail(made.error());
                              }
                              return panel_window_.get();
                            },
                            [this] {
                              // The first primary display decides. Null entries are skipped, and a
                              // failed listing or one without a primary display gives 1.0.
                              auto listed = platform_.screen.displays();
                              if (listed) {
                                for (const auto& display : *listed) {
                                  if (display && display->is_primary) return double(display->scale_factor);
                                }
                              }
                              return 1.0;
                            },
                            display_at()};
  panel_.on_tray_click(context, {click.icon, click.physical});
}

std::shared_ptr<pipeline::CaptureContext> DesktopFeatures::capture_context() {
  if (capture_) return capture_;
  AppState& state = this->state();
  // The pass is made first because the context is built from a reference to it. Both are kept in
  // members and made once, so shortcuts, commands and the focus watcher share one context and its
  // flags.
  recognition_ = std::make_unique<pipeline::RecognitionPass>(platform_.recognition, state);
  capture_ = std::make_shared<pipeline::CaptureContext>(state, overlay_->capture_desktop(), app_.pool(), *recognition_,
                                                        *app_.states().history.get());
  return capture_;
}

void DesktopFeatures::request_capture() { pipeline::request_capture(capture_context()); }

// Two kinds of failure stay apart: shortcuts that could not be registered come back as a list,
// while a failed main-thread call is logged and yields an empty list.
std::vector<std::string> DesktopFeatures::register_global_shortcuts() {
  AppState& state = this->state();
  // The presses act on the capture and the overlay themselves.
  shortcuts::ShortcutEffects effects{[capture = capture_context()] { pipeline::request_capture(capture); },
                                     [desktop_overlay = overlay_.get()] { desktop_overlay->close_overlay(); },
                                     &app_.clipboard()};
  auto failed = main_.call([&]() -> Result<std::vector<std::string>> {
    auto failures = shortcuts::register_global_shortcuts(
        state, platform_.shortcuts,
        [&state, effects](shortcuts::ShortcutAction action) {
          shortcuts::on_global_shortcut(action, platform::KeyState::Pressed, state, effects);
        },
        &widget_keys_);
    // Registered all the same, so that a combination another program holds is reported.
    if (shortcuts_paused_) give_back_shortcuts();
    return failures;
  });
  if (failed) return *failed;
  // Nothing was given back or registered: the bindings held before stay.
  diagnostics::warn(log_target, "could not register the global shortcuts: " + failed.error().log_text());
  return {};
}

// Both callers run this inside main_.call, where shortcuts_paused_ is read and written too.
void DesktopFeatures::give_back_shortcuts() {
  platform_.shortcuts.unregister_all();
  widget_keys_.adopt({});
}

// The flag changes and the keys are given back in one main-thread step, so no registration can
// slip in between. After a pause(true), a second pause(true) finds the flag equal and does no
// work.
void DesktopFeatures::pause_global_shortcuts(bool paused) {
  auto changed = main_.call([&]() -> Result<bool> {
    if (shortcuts_paused_ == paused) return false;
    shortcuts_paused_ = paused;
    if (paused) give_back_shortcuts();
    return true;
  });
  if (!changed) {
    diagnostics::warn(log_target, "could not pause the global shortcuts: " + changed.error().log_text());
    return;
  }
  // Registration makes a main-thread call of its own and finds the flag already false, so the keys
  // it takes are kept.
  if (*changed && !paused) (void)register_global_shortcuts();
}

// The watcher gets closures over this object and a raw pointer to over_game inside the capture
// context. capture_ keeps that context alive after the local pointer is gone, so this object must
// outlive the thread.
Result<void> DesktopFeatures::start_focus_watcher() {
  auto capture = capture_context();
  overlay::FocusWatcherParts parts{
      [this] { return state().settings().behaviour.only_over_roblox; },
      [this] { return overlay_->foreground_probe(); },
      &capture->flags.over_game,
      &control_,
      [this] {
        auto exists =
            main_.call([&]() -> Result<bool> { return app_.windows().window(overlay::overlay_label) != nullptr; });
        if (!exists)
          diagnostics::warn(log_target, "could not tell whether the overlay exists: " + exists.error().log_text());
        // Unknown counts as absent: the conceal state is read again on a later tick.
        return exists.value_or(false);
      },
      [this](bool concealed) { overlay_->apply_conceal(concealed); },
      &overlay_visibility_};
  // The closure is mutable because the parts moved into it are moved on into the watcher.
  auto started = runtime::spawn_thread({"jix-focus"}, [parts = std::move(parts)]() mutable {
    overlay::FocusWatcher watcher(std::move(parts));
    watcher.run();
  });
  if (!started) return fail(AppError::runtime("could not start the focus watcher"));
  return {};
}

}  // namespace tavrin
