/*
 * Models windows and their host as plain state in memory. Operations on a window pass through one
 * private step that logs the name, looks for an ordered failure and only then changes the state;
 * queries read that state and are not logged. The host owns the windows by label and holds work
 * posted to the main thread until a test runs it. Only that queue is locked, so windows must not
 * be used from several threads at once.
 */
#pragma once
// In-process windows for tests: each records the operations it was asked for.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_host.h"

namespace tavrin::platform::fake {

// Operations change state but send no event; a test that needs the matching event calls deliver
// itself.
class FakeWindow final : public Window {
 public:
  // `visible_` reads the member, not the moved-from parameter, which works because `spec_` is
  // declared before it.
  explicit FakeWindow(WindowSpec spec) : spec_(std::move(spec)), visible_(spec_.visible) {}

  const std::string& label() const override { return spec_.label; }
  Result<void> show() override {
    // Showing also ends a minimized state, whereas unminimize leaves visibility as it was.
    return record("show", [&] {
      visible_ = true;
      minimized_ = false;
    });
  }
  Result<void> hide() override {
    return record("hide", [&] { visible_ = false; });
  }
  Result<void> close() override {
    // Closing is only logged: the host keeps the window, and its label still finds it.
    return record("close", [] {});
  }
  Result<void> minimize() override {
    return record("minimize", [&] { minimized_ = true; });
  }
  Result<void> unminimize() override {
    return record("unminimize", [&] { minimized_ = false; });
  }
  Result<void> toggle_maximize() override {
    return record("toggle_maximize", [&] { maximized_ = !maximized_; });
  }
  Result<void> set_focus() override {
    return record("set_focus", [&] { focused_ = true; });
  }
  Result<void> play_entrance(const WindowEntrance&) override {
    return record("play_entrance", [] {});
  }
  Result<void> start_dragging() override {
    return record("start_dragging", [] {});
  }
  Result<bool> is_visible() const override { return visible_; }
  Result<bool> is_maximized() const override { return maximized_; }
  Result<bool> is_minimized() const override { return minimized_; }
  Result<bool> is_focused() const override { return focused_; }
  bool can_minimize() const override { return can_minimize_; }
  Result<void> set_size(LogicalSize size) override {
    // Written into the spec, so both inner_size() and spec() report the new size.
    return record("set_size", [&] { spec_.size = size; });
  }
  Result<void> set_position(PhysicalPosition position) override {
    return record("set_position", [&] { position_ = position; });
  }
  Result<PhysicalPosition> outer_position() const override { return position_; }
  Result<PhysicalSize> inner_size() const override {
    // With the scale factor fixed at 1, logical and physical sizes need no conversion.
    return PhysicalSize{static_cast<std::uint32_t>(spec_.size.width), static_cast<std::uint32_t>(spec_.size.height)};
  }
  Result<double> scale_factor() const override { return 1.0; }
  Result<void> set_always_on_top(bool) override {
    return record("set_always_on_top", [] {});
  }
  Result<void> set_visible_on_all_workspaces(bool) override {
    return record("set_visible_on_all_workspaces", [] {});
  }
  Result<void> set_ignore_cursor_events(bool) override {
    return record("set_ignore_cursor_events", [] {});
  }
  void on_event(std::function<void(WindowEvent)> handler) override { handler_ = std::move(handler); }

  // Test controls.
  void deliver(WindowEvent event) {
    if (handler_) handler_(event);
  }
  std::vector<std::string> operations() const { return operations_; }
  // Makes every operation named `name` fail.
  void fail_operation(std::string name) { failing_.push_back(std::move(name)); }
  const WindowSpec& spec() const { return spec_; }
  // Changes only what can_minimize() answers; minimize() itself still works.
  void set_can_minimize(bool can) { can_minimize_ = can; }

 private:
  template <class Apply>
  Result<void> record(const char* name, Apply&& apply) {
    // Logged before the failure check, so operations() lists failed attempts too.
    operations_.emplace_back(name);
    for (const auto& failing : failing_) {
      // Returns before the change is applied, so a failed operation leaves the window's state
      // untouched.
      if (failing == name) return fail(AppError::runtime(std::string(name) + " failed"));
    }
    apply();
    return {};
  }

  WindowSpec spec_;
  bool visible_;
  bool minimized_ = false;
  bool maximized_ = false;
  bool focused_ = false;
  bool can_minimize_ = true;
  PhysicalPosition position_;
  std::vector<std::string> operations_;
  // Names are never taken out, so an operation ordered to fail keeps failing for the life of this
  // window.
  std::vector<std::string> failing_;
  std::function<void(WindowEvent)> handler_;
};

class FakeWindowHost final : public WindowHost {
 public:
  Window* window(std::string_view label) override { return find(label); }
  Result<Window*> create_window(const WindowSpec& spec) override {
    auto& slot = windows_[spec.label];
    // A second window with the same label destroys the first, and pointers handed out for the
    // first become invalid.
    slot = std::make_unique<FakeWindow>(spec);
    return slot.get();
  }
  void post_to_main(std::function<void()> work) override {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(work));
  }
  // Only remembers the code, and a later call replaces it; the process goes on.
  void exit(int code) override { exit_code_ = code; }

  FakeWindow* find(std::string_view label) {
    auto found = windows_.find(std::string(label));
    return found == windows_.end() ? nullptr : found->second.get();
  }
  // Runs what was posted to the main thread so far.
  void run_posted() {
    std::vector<std::function<void()>> work;
    {
      std::lock_guard lock(mutex_);
      // Taking the queue out under the lock and running it afterwards lets work post more work
      // without a deadlock. If A posts B while running, B waits for the next run_posted().
      work.swap(posted_);
    }
    for (auto& item : work) item();
  }
  std::optional<int> exit_code() const { return exit_code_; }

 private:
  // Windows are held by pointer, so their addresses stay the same as others are added.
  std::map<std::string, std::unique_ptr<FakeWindow>, std::less<>> windows_;
  std::mutex mutex_;
  std::vector<std::function<void()>> posted_;
  std::optional<int> exit_code_;
};

}  // namespace tavrin::platform::fake
