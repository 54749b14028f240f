/*
 * Holds the latest presence status behind a reader/writer lock, logs the changes worth a line, and
 * renders a status as JSON.
 */
#include "presence/presence_status.h"

#include <mutex>

#include "diagnostics/log.h"

namespace tavrin::presence {
namespace {

constexpr std::string_view log_target = "jix_lumiro_lib::presence";

}  // namespace

std::string_view state_name(PresenceState state) {
  switch (state) {
    case PresenceState::Off:
      return "off";
    case PresenceState::Connecting:
      return "connecting";
    case PresenceState::Showing:
      return "showing";
    case PresenceState::Unavailable:
      return "unavailable";
  }
  // Only a value outside the enumerators gets here.
  return "off";
}

nlohmann::ordered_json to_json(const PresenceStatus& status) {
  nlohmann::ordered_json out;
  out["status"] = state_name(status.status);
  out["detail"] = status.detail ? nlohmann::ordered_json(*status.detail) : nlohmann::ordered_json(nullptr);
  return out;
}

PresenceStatus PresenceStatusCell::get() const {
  std::shared_lock lock(mutex_);
  return current_;
}

void PresenceStatusCell::set_presence_status(PresenceStatus next) {
  std::unique_lock lock(mutex_);
  // An equal status returns before the logging, so repeated failures with the same text give one
  // warning; a different text counts as a change and is logged.
  if (next == current_) return;
  if (next.status == PresenceState::Showing) {
    diagnostics::info(log_target, "rich presence showing");
  } else if (next.status == PresenceState::Unavailable && next.detail) {
    diagnostics::warn(log_target, "rich presence unavailable: " + *next.detail);
  }
  current_ = std::move(next);
}

}  // namespace tavrin::presence
