#pragma once
// The three presence commands and the clean-up of a wanted activity.

#include <optional>
#include <string>
#include <string_view>

#include "presence/presence_message.h"
#include "presence/presence_worker.h"

namespace tavrin::presence {

// Trimmed and cut to its first 128 characters; none when fewer than 2 remain.
std::optional<std::string> clip_presence_text(std::string_view text);
// Show with the cleaned fields, or Clear when no details remain.
PresenceMessage clean_presence_update(const PresenceUpdate& update);

// Each replies null, also when the worker has gone.
void set_presence(Presence& presence, const PresenceUpdate& update);
void clear_presence(Presence& presence);
void refresh_presence(Presence& presence);

}  // namespace tavrin::presence
