#pragma once
// What travels on the presence channel.

#include <variant>

#include "presence/presence_update.h"

namespace tavrin::presence {

// Show this activity (already cleaned: details always set).
struct ShowPresence {
  PresenceUpdate update;
};
// Nothing is wanted any more.
struct ClearPresence {};
// Try again now.
struct RefreshPresence {};

using PresenceMessage = std::variant<ShowPresence, ClearPresence, RefreshPresence>;

}  // namespace tavrin::presence
