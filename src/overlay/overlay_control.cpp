/*
 * Serialises a state before taking the lock, so readers wait only for a string move;
 * last_state_json() is empty until the first remember().
 */
#include "overlay/overlay_control.h"

#include <mutex>

namespace tavrin::overlay {

void OverlayControl::remember(const OverlayState& state) {
  std::string json = overlay_state_json(state);
  std::unique_lock lock(last_mutex_);
  last_json_ = std::move(json);
}

std::optional<std::string> OverlayControl::last_state_json() const {
  std::shared_lock lock(last_mutex_);
  return last_json_;
}

}  // namespace tavrin::overlay
