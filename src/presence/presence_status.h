#pragma once
// How the presence worker is doing, as the snapshot reports it.

#include <nlohmann/json.hpp>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace tavrin::presence {

enum class PresenceState { Off, Connecting, Showing, Unavailable };

std::string_view state_name(PresenceState state);

struct PresenceStatus {
  PresenceState status = PresenceState::Off;
  // The failure's text, for Unavailable only.
  std::optional<std::string> detail;

  bool operator==(const PresenceStatus&) const = default;
};

// {"status": "off" | "connecting" | "showing" | "unavailable", "detail": text or null}
nlohmann::ordered_json to_json(const PresenceStatus& status);

// The shared cell: written by the worker, read by the snapshot. A change to showing or
// to unavailable is logged once, while the write lock is held.
class PresenceStatusCell {
 public:
  PresenceStatus get() const;
  void set_presence_status(PresenceStatus next);

 private:
  mutable std::shared_mutex mutex_;
  PresenceStatus current_;
};

}  // namespace tavrin::presence
