#pragma once
// The overlay's process-wide state: the last stage sent to it, the generation counter
// that cancels a pending auto-hide, the side-panel flags and the conceal state that the
// focus watcher applies.

#include <atomic>
#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <string>

#include "pipeline/overlay_state.h"

namespace tavrin::overlay {

inline constexpr std::string_view overlay_label = "overlay";

enum class ConcealState : std::uint8_t { NotConcealed = 0, Concealed = 1, Undetermined = 2 };

class OverlayControl {
 public:
  // The last state's compact JSON, which overlay_state replies with.
  void remember(const OverlayState& state);
  std::optional<std::string> last_state_json() const;

  // Every increment is one atomic step; returns the new value.
  std::uint64_t advance_generation() { return generation_.fetch_add(1) + 1; }
  std::uint64_t generation() const { return generation_.load(); }

  bool left_panel() const { return left_panel_.load(); }
  void set_left_panel(bool open) { left_panel_.store(open); }

  // Either side panel is open, as the page's last resize said: the close-overlay key then
  // closes the panels and leaves the overlay up.
  bool side_panel_open() const { return side_panel_.load(); }
  void set_side_panel_open(bool open) { side_panel_.store(open); }

  ConcealState conceal_state() const { return static_cast<ConcealState>(conceal_.load()); }
  // Returns the previous state.
  ConcealState exchange_conceal_state(ConcealState next) {
    return static_cast<ConcealState>(conceal_.exchange(static_cast<std::uint8_t>(next)));
  }
  // The `concealed` command: only a concealed state counts.
  bool concealed() const { return conceal_state() == ConcealState::Concealed; }

 private:
  mutable std::shared_mutex last_mutex_;
  std::optional<std::string> last_json_;
  std::atomic<std::uint64_t> generation_{0};
  std::atomic<bool> left_panel_{false};
  std::atomic<bool> side_panel_{false};
  std::atomic<std::uint8_t> conceal_{static_cast<std::uint8_t>(ConcealState::Undetermined)};
};

}  // namespace tavrin::overlay
