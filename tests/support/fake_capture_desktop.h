/*
 * Stands in for the desktop side of a capture, so a test can set the surroundings and then read
 * back what was done. One object plays the overlay, display lookup, cursor, clipboard and probe
 * roles and owns the overlay window it hands out. A display lookup passes the scale it found to
 * that window, and a turn on the window thread raises a flag that the window checks as it records
 * operations. The recorded lists sit behind mutexes and are read as copies. The plain public
 * fields have no lock, so set them while no other thread uses the object.
 */
#pragma once
// An in-process desktop for capture tests: displays, an overlay window that records its
// operations, and every call of the trigger and the job recorded in order.

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/capture_desktop.h"

namespace tavrin::testing {

// Every override goes through record or record_void, which log the call first and only then decide
// whether it fails. A failed call therefore shows in operations() but leaves visibility, size and
// position as they were.
class FakeOverlayWindow final : public pipeline::OverlayWindow {
 public:
  // The scale of the display the window is on: outer size = logical size times it.
  double scale = 1;
  // When set, the window reports this outer height instead of its logical height.
  std::optional<std::uint32_t> outer_height;
  // When set, the first position request lands here instead (a window manager's nudge).
  std::optional<platform::WindowPosition> nudge_first_move;
  bool visible = false;
  double width = 0;
  double height = 0;
  platform::WindowPosition position;
  // Names of operations to refuse, without arguments: "set_size" refuses that call whatever its
  // numbers.
  std::vector<std::string> failing;
  // Set while the desktop runs work on its window thread; operations made outside it are counted.
  const std::atomic<bool>* on_window_thread = nullptr;
  std::atomic<int> operations_off_window_thread{0};

  Result<bool> is_visible() override { return record("is_visible", visible); }
  Result<void> set_size(double w, double h) override {
    return record_void("set_size " + number(w) + "x" + number(h), "set_size", [&] {
      width = w;
      height = h;
    });
  }
  Result<platform::WindowSize> outer_size() override {
    // Rounds to whole pixels: a logical height of 101 at scale 1.5 is 151.5 and becomes 152. An
    // outer_height override is taken as it is, with no scaling.
    const auto h = outer_height ? *outer_height : static_cast<std::uint32_t>(std::lround(height * scale));
    return record("outer_size", platform::WindowSize{static_cast<std::uint32_t>(std::lround(width * scale)), h});
  }
  Result<void> set_position(platform::WindowPosition p) override {
    return record_void("set_position " + std::to_string(p.x) + "," + std::to_string(p.y), "set_position", [&] {
      // The nudge is used up by the first move that is not refused, so the next request lands
      // where asked. The log shows the requested position, not the nudged one.
      if (nudge_first_move) {
        position = *nudge_first_move;
        nudge_first_move.reset();
      } else {
        position = p;
      }
    });
  }
  Result<platform::WindowPosition> outer_position() override { return record("outer_position", position); }
  Result<void> show() override {
    return record_void("show", "show", [&] { visible = true; });
  }
  Result<void> set_focus() override {
    return record_void("set_focus", "set_focus", [] {});
  }
  Result<void> play_entrance() override {
    return record_void("play_entrance", "play_entrance", [] {});
  }

  std::vector<std::string> operations() const {
    std::lock_guard lock(mutex_);
    return operations_;
  }
  void forget_operations() {
    std::lock_guard lock(mutex_);
    operations_.clear();
  }

 private:
  // to_string gives six decimals, so 340 arrives as 340.000000 and is cut to 340, while 12.500000
  // becomes 12.5. The search stops at the point, which keeps the last zero of 340.
  static std::string number(double v) {
    std::string text = std::to_string(v);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
  }
  bool failing_op(const std::string& name) const {
    for (const auto& f : failing) {
      if (f == name) return true;
    }
    return false;
  }
  void note_thread() {
    // With no flag attached nothing is counted, so the window can also be used without a desktop.
    if (on_window_thread && !*on_window_thread) ++operations_off_window_thread;
  }
  template <class T>
  Result<T> record(const std::string& name, T value) {
    note_thread();
    std::lock_guard lock(mutex_);
    operations_.push_back(name);
    if (failing_op(name)) return fail(AppError::runtime(name + " failed"));
    return value;
  }
  // The log shows `text`, while `failing` is matched against `name`. `apply` runs under the lock,
  // so it must not call operations() or another recorded operation, which would lock the same
  // mutex again.
  template <class Apply>
  Result<void> record_void(const std::string& text, const std::string& name, Apply apply) {
    note_thread();
    std::lock_guard lock(mutex_);
    operations_.push_back(text);
    if (failing_op(name)) return fail(AppError::runtime(name + " failed"));
    apply();
    return {};
  }

  mutable std::mutex mutex_;
  std::vector<std::string> operations_;
};

class FakeCaptureDesktop final : public pipeline::CaptureOverlay,
                                 public pipeline::DisplayUnderPoint,
                                 public pipeline::CursorQuery,
                                 public pipeline::ClipboardWriter,
                                 public pipeline::CaptureProbes {
 public:
  // The window keeps a pointer into this object. The mutex and atomics already rule out copying or
  // moving it, so the pointer stays good for the window's whole life.
  FakeCaptureDesktop() { overlay.on_window_thread = &in_window_turn; }

  // The same object fills all five roles, so a field set by the test is seen whichever role is
  // asked. The result must not be used after this object is gone.
  pipeline::CaptureDesktop desktop() { return {*this, *this, *this, *this, *this}; }

  std::vector<platform::DisplayRect> displays{{0, 0, 1920, 1080, 1}};
  bool monitor_query_fails = false;
  FakeOverlayWindow overlay;
  bool overlay_creation_fails = false;
  std::optional<platform::CursorPoint> cursor = platform::CursorPoint{812, 440};
  // When set, asked for the cursor instead of `cursor` (a real pointer query).
  std::function<Result<platform::CursorPoint>()> cursor_query;
  platform::ForegroundClass foreground = platform::ForegroundClass::Other;
  // One of the program's own windows is under the cursor.
  bool own_window = false;
  bool clipboard_busy = false;

  std::atomic<std::uint64_t> generation{0};
  std::atomic<bool> left_panel{false};
  // 0 not concealed, 1 concealed, 2 undetermined.
  std::atomic<int> conceal_state{0};
  std::atomic<int> screen_access_discards{0};

  Result<std::optional<platform::DisplayRect>> monitor_from_point(double x, double y) override {
    if (monitor_query_fails) return fail(AppError::runtime("monitor query failed"));
    for (const auto& d : displays) {
      // Right and bottom edges are outside: on a 1920 wide display at 0, x = 1919.5 is inside and
      // 1920 is not. Where displays overlap, the first in the list wins.
      if (x >= d.x && x < d.x + d.width && y >= d.y && y < d.y + d.height) {
        // Later outer sizes follow the display found last; a miss keeps the earlier scale.
        overlay.scale = d.scale;
        return std::optional<platform::DisplayRect>(d);
      }
    }
    // A point on no display is a successful empty answer, distinct from a failing query.
    return std::optional<platform::DisplayRect>();
  }
  Result<pipeline::OverlayWindow*> overlay_window() override {
    if (overlay_creation_fails) return fail(AppError::runtime("overlay window could not be built"));
    return &overlay;
  }
  // Each call is one turn of the window thread's loop.
  std::atomic<int> window_turns{0};
  std::atomic<bool> in_window_turn{false};
  // Runs the work at once on the calling thread; only the flag marks it as a window turn. The
  // work's own result is returned, so its failure reaches the caller.
  Result<void> on_window_thread(const std::function<Result<void>()>& work) override {
    ++window_turns;
    in_window_turn = true;
    auto done = work();
    in_window_turn = false;
    return done;
  }
  // Counts up before returning, so the first generation handed out is 1.
  std::uint64_t advance_overlay_generation() override { return ++generation; }
  bool left_panel_open() override { return left_panel.load(); }
  void clear_left_panel() override { left_panel = false; }
  void reset_conceal_state() override { conceal_state = 2; }
  void emit_overlay_state(const OverlayState& state) override {
    std::lock_guard lock(mutex_);
    states_.push_back(state);
  }
  void arm_auto_hide(std::chrono::milliseconds delay) override {
    std::lock_guard lock(mutex_);
    auto_hides_.push_back(delay);
  }
  Result<platform::CursorPoint> cursor_position() override {
    // A query function wins over the fixed point; with neither, the call fails.
    if (cursor_query) return cursor_query();
    if (!cursor) return fail(AppError::runtime("no pointer"));
    return *cursor;
  }
  bool over_own_window(double, double) override { return own_window; }
  Result<void> write_clipboard(std::string_view text) override {
    std::lock_guard lock(mutex_);
    // A refused write stores no text, so clipboard() lists successful writes only.
    if (clipboard_busy) return fail(AppError::runtime("clipboard busy"));
    clipboard_.emplace_back(text);
    return {};
  }
  platform::ForegroundClass foreground_probe() override { return foreground; }
  void discard_screen_access() override { ++screen_access_discards; }

  std::vector<OverlayState> states() const {
    std::lock_guard lock(mutex_);
    return states_;
  }
  std::vector<std::chrono::milliseconds> auto_hides() const {
    std::lock_guard lock(mutex_);
    return auto_hides_;
  }
  std::vector<std::string> clipboard() const {
    std::lock_guard lock(mutex_);
    return clipboard_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<OverlayState> states_;
  std::vector<std::chrono::milliseconds> auto_hides_;
  std::vector<std::string> clipboard_;
};

}  // namespace tavrin::testing
