#pragma once
// What the presence worker needs from its connection to Discord.

#include <cstdint>
#include <string>
#include <tl/expected.hpp>

#include "presence/presence_update.h"

namespace tavrin::presence {

class ActivityLink {
 public:
  virtual ~ActivityLink() = default;
  virtual bool is_open() const = 0;
  // Connects when needed, then sets the activity; the failure is a text for the status.
  virtual tl::expected<void, std::string> show_activity(const PresenceUpdate& activity, std::uint64_t start_time,
                                                        std::uint64_t counter) = 0;
  // Clears the activity when connected and closes the connection.
  virtual void clear_activity() = 0;
  // Sends the close frame when still connected, and closes.
  virtual void close() = 0;
};

}  // namespace tavrin::presence
