#pragma once
// The bodies the client sends: handshake, set-activity and clear. Objects keep their
// keys in ascending byte order and are written compactly.

#include <cstdint>
#include <nlohmann/json.hpp>

#include "presence/presence_update.h"

namespace tavrin::discord_ipc {

nlohmann::json handshake_body();
// Without its nonce, which ipc_request adds. `start_time` 0 leaves out the timestamps.
nlohmann::json set_activity_request(const presence::PresenceUpdate& activity, std::uint64_t start_time,
                                    std::int64_t pid);
nlohmann::json clear_activity_request(std::int64_t pid);

}  // namespace tavrin::discord_ipc
