/*
 * Ties the platform objects given at construction to the set-up step, the tray, the global
 * shortcuts and the capture pipeline. Set-up receives closures and calls them later to create the
 * windows, the tray icon, the shortcuts and the focus watcher. A shortcut press leads to a capture
 * request on one shared context, built on first use; a tray click reaches the panel control with
 * callbacks that can create the panel window on demand. The panel window wrapper, the shortcut
 * registration and the watcher's overlay check go through the main-thread caller, so they also
 * work from other threads.
 */
#include "lib/shell_features.h"

#include <cmath>

#include "capture/geometry.h"
#include "diagnostics/log.h"
#include "history/history.h"
#include "pipeline/capture_trigger.h"
#include "runtime/thread.h"
#include "shortcuts/global_shortcut_handler.h"
#include "focus/focus_watcher.h"

namespace tavrin {
namespace {

constexpr std::string_view log_target = "jix_lumiro_lib::shell_features";

// The panel window through the main thread, in logical pixels.
class DesktopPanelWindow final : public tray::PanelWindow {
 public:
  // Keeps references only, so the main-thread caller and the window must both outlive this
  // wrapper.
  DesktopPanelWindow(runtime::MainThreadCaller& main, platform::Window& window) : main_(main), window_(window) {}

  Result<bool> is_visible() override {
    return main_.call([&] { return window_.is_visible(); });
  }
  Result<void> hide() override {
    return main_.call([&] { return window_.hide(); });
  }
  Result<void> show() override {
    return main_.call([&] { return window_.show(); });
  }
  Result<void> set_focus() override {
    return main_.call([&] { return window_.set_focus(); });
  }
  Result<double> logical_inner_height() override {
    // Divides the physical height by the scale: 900 pixels at scale 1.5 give 600. An unreadable or
    // non-positive scale counts as 1, while an unreadable size is returned as an error.
    return main_.call([&]() -> Result<double> {
      auto size = window_.inner_size();
      if (!size) return fail(size.error());
      auto scale = window_.scale_factor();
      return double(size->height) / (scale && *scale > 0 ? *scale : 1.0);
    });
  }
  Result<void> set_logical_size(double width, double height) override {
    // The size goes on unscaled, unlike the position below, which is converted to physical pixels
    // first.
    return main_.call([&] { return window_.set_size({width, height}); });
  }
  Result<void> set_logical_position(double x, double y) override {
    return main_.call([&]() -> Result<void> {
      auto scale = window_.scale_factor();
      // Positions are whole physical pixels, rounded to the nearest: x = 100.5 at scale 1.25 is
      // 125.625 and becomes 126. Without a usable scale the logical values are rounded as they
      // are.
      double s = scale && *scale > 0 ? *scale : 1.0;
      return window_.set_position({static_cast<std::int32_t>(std::lround(x * s)), static_cast<std::int32_t>(std::lround(y * s))});
    });
  }

 private:
  runtime::MainThreadCaller& main_;
  platform::Window& window_;
};

platform::WindowSpec panel_window_spec() {
  platform::WindowSpec spec;
  spec.label = std::string(panel_label);
  spec.page = "panel.html";
  spec.title = "Tavrin";
  spec.size = {tray::panel_width, tray::panel_default_height};
  spec.resizable = true;
  // Created hidden, so that making the window during set-up does not put it on the screen.
  spec.visible = false;
  spec.transparent = true;
  spec.decorations = false;
  spec.always_on_top = true;
  spec.focus = true;
  spec.skip_taskbar = true;
  spec.shadow = false;
  return spec;
}

}  // namespace

// Members are initialised in the order the class declares them, and that order matters: the
// capture shell is built from main_, control_ and *probe_, and its callback uses close_keys_, so
// all four must stay declared before it. The objects that `platform` refers to must outlive this
// one.
ShellFeatures::ShellFeatures(App& app, ShellFeaturePlatform platform)
    : app_(app),
      platform_(std::move(platform)),
      main_([&windows = app.windows()](std::function<void()> work) { windows.post_to_main(std::move(work)); }),
      close_keys_(platform_.shortcuts),
      probe_(std::make_shared<system::Probe>(platform_.screen, platform_.processes)),
      capture_shell_(std::make_unique<overlay::DesktopCaptureShell>(
          overlay::DesktopParts{main_, app.windows(), app.events(), app.clipboard(), platform_.timers, platform_.screen,
                                platform_.pointer, platform_.foreground, control_, *probe_, [this](bool shown) {
                                  if (shown) {
                                    close_keys_.overlay_shown();
                                  } else {
                                    close_keys_.overlay_hidden();
                                  }
                                }})) {}

// The registry gives null for a type that is not registered, and the result is dereferenced
// unchecked, so AppState must be registered first. The returned reference outlives the temporary
// pointer because the registry keeps its own share.
AppState& ShellFeatures::state() { return *app_.states().get<AppState>(); }

// Creates nothing itself. The closures hold `this`, so this object must stay alive for as long as
// the set-up parts can be called.
void ShellFeatures::add_setup_parts(SetupParts& parts) {
  parts.register_probe = [this](App& app) -> Result<void> {
    app.states().manage(probe_);
    // The commands reach these features as a registered state; the program owns them.
    app.states().manage(std::shared_ptr<ShellFeatures>(this, [](ShellFeatures*) {}));
    return {};
  };
  parts.create_tray_icon = [this](App&) -> Result<void> {
    auto icon = platform_.create_tray_icon([this](const platform::TrayIconClick& click) { on_tray_click(click); });
    if (!icon) return fail(icon.error());
    tray_icon_ = std::move(*icon);
    return {};
  };
  parts.tray_icon_shown = [this] { return tray_icon_ && tray_icon_->shown(); };
  parts.create_panel_window = [this](App&) { return create_panel_window(); };
  parts.create_overlay_window = [this](App&) -> Result<void> {
    // The window itself is not kept here; only success or the error goes back to the set-up step.
    auto window = capture_shell_->overlay_window();
    if (!window) return fail(window.error());
    return {};
  };
  // The returned list is dropped on purpose of the cast, so a shortcut that does not register does
  // not stop the set-up.
  parts.register_global_shortcuts = [this](App&) { (void)register_global_shortcuts(); };
  parts.start_focus_watcher = [this](App&) { return start_focus_watcher(); };
}

// Runs at set-up, and again from a tray click while there is no panel window. panel_window_ is set
// only after the creation and the all-workspaces step both succeed, so a failure leaves it null
// and a later request tries again.
Result<void> ShellFeatures::create_panel_window() {
  auto built = app_.windows().create_window(panel_window_spec());
  if (!built) return fail(AppError::runtime(built.error().display()));
  if (auto sticky = (*built)->set_visible_on_all_workspaces(true); !sticky) return fail(AppError::runtime(sticky.error().display()));
  panel_window_ = std::make_unique<DesktopPanelWindow>(main_, **built);
  (*built)->on_event([this](platform::WindowEvent event) {
    // The wrapper is looked up when the event arrives, so the handler holds no pointer to it.
    if (event == platform::WindowEvent::Unfocused) panel_.hide_panel(panel_window());
  });
  return {};
}

tray::PanelWindow* ShellFeatures::panel_window() { return panel_window_.get(); }

// The returned function refers to the screen source and not to this object, so it is valid for as
// long as that source lives.
tray::DisplayAtPoint ShellFeatures::display_at() const {
  const platform::ScreenSource& screen = platform_.screen;
  return [&screen](double x, double y) -> Result<std::optional<tray::PanelDisplay>> {
    auto display = display_under(screen, x, y, PointUnits::Logical);
    if (!display) return fail(display.error());
    // A point outside every display is a success with an empty value, kept apart from a failed
    // lookup.
    if (!*display) return std::optional<tray::PanelDisplay>();
    const DisplayInfo& d = **display;
    double s = d.scale_factor > 0 ? d.scale_factor : 1.0;
    return std::optional<tray::PanelDisplay>(tray::PanelDisplay{
        {double(d.bounds.x), double(d.bounds.y), double(d.bounds.width), double(d.bounds.height)}, s});
  };
}

// The context is made anew for each click. Its callbacks capture `this` and do their work only
// when the panel control calls them, so a click that does not ask for the window does not create
// it.
void ShellFeatures::on_tray_click(const platform::TrayIconClick& click) {
  tray::TrayContext context{
      [this]() -> Result<tray::PanelWindow*> {
        if (!panel_window_) {
          if (auto made = create_panel_window(); !made) return fail(made.error());
        }
        return panel_window_.get();
      },
      [this] {
        auto listed = platform_.screen.displays();
        // The first primary display gives the scale and entries without a display are passed over.
        // An unreadable list, or one with no primary, gives 1.0.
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

// Built on the first call and then shared, so captures and the focus watcher work on the same
// flags. It calls state(), so AppState has to be registered before the first use.
std::shared_ptr<pipeline::CaptureContext> ShellFeatures::capture_context() {
  if (capture_) return capture_;
  AppState& state = this->state();
  auto recognize = [this, &state](std::int32_t x, std::int32_t y) { return platform_.recognize(state, x, y); };
  auto record = [this](const Candidate& chosen, const std::optional<VerifiedUser>& user) {
    // History is looked up at each record, so one registered after this context was built is still
    // found; without it the result is not recorded.
    if (auto history = app_.states().get<History>()) history->record(chosen, user);
  };
  capture_ = std::make_shared<pipeline::CaptureContext>(state, *capture_shell_, app_.pool(), recognize, record);
  return capture_;
}

void ShellFeatures::request_capture() { pipeline::request_capture(capture_context()); }

// Returns the list that the registration gives back. An empty list also comes back when the
// registration as a whole failed, and then the reason is in the log.
std::vector<std::string> ShellFeatures::register_global_shortcuts() {
  shortcuts::ShortcutEffects effects{[this] { request_capture(); }, [this] { hide_overlay(); }, &app_.clipboard()};
  auto failed = main_.call([&]() -> Result<std::vector<std::string>> {
    return shortcuts::register_global_shortcuts(
        state(), platform_.shortcuts,
        [this, effects](shortcuts::ShortcutAction action) {
          // The callback brings only the action, so the key state is filled in as pressed. It
          // holds its own copy of `effects`, because presses arrive after this function has
          // returned.
          shortcuts::on_global_shortcut(action, platform::KeyState::Pressed, state(), effects);
        },
        &close_keys_);
  });
  if (failed) return *failed;
  // Nothing was given back or registered: the bindings held before stay.
  diagnostics::warn(log_target, "could not register the global shortcuts: " + failed.error().display());
  return {};
}

Result<void> ShellFeatures::start_focus_watcher() {
  // The watcher gets a bare pointer into this context's flags. The member capture_ keeps the
  // context alive after this local pointer is gone.
  auto capture = capture_context();
  focus::FocusWatcherParts parts{
      [this] { return state().settings().behaviour.only_over_roblox; },
      [this] { return capture_shell_->foreground_probe(); },
      &capture->flags.over_game,
      &control_,
      [this] {
        // The watcher runs on its own thread, so the window lookup is handed to the main thread.
        auto exists = main_.call([&]() -> Result<bool> { return app_.windows().window(overlay::overlay_label) != nullptr; });
        if (!exists) diagnostics::warn(log_target, "could not tell whether the overlay exists: " + exists.error().display());
        // Unknown counts as absent: the conceal state is read again on a later tick.
        return exists.value_or(false);
      },
      [this](bool concealed) { capture_shell_->apply_conceal(concealed); }};
  // The parts are moved into the thread, and the watcher is built there and lives on its stack
  // until run() returns.
  auto started = runtime::spawn_thread({"jix-focus"}, [parts = std::move(parts)]() mutable {
    focus::FocusWatcher watcher(std::move(parts));
    watcher.run();
  });
  if (!started) return fail(AppError::runtime("could not start the focus watcher"));
  return {};
}

}  // namespace tavrin
