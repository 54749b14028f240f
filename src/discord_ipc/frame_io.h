#pragma once
// Writing and reading whole frames on a local stream, with one deadline per read.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>

#include "discord_ipc/frame.h"
#include "discord_ipc/ipc_error_texts.h"
#include "platform/local_stream.h"

namespace tavrin::discord_ipc {

struct ReceivedFrame {
  std::uint32_t op = 0;
  nlohmann::json body;
};

// Fails with "Discord closed the connection".
IpcResult<void> write_frame(platform::LocalStream& stream, Op op, const nlohmann::json& body);
IpcResult<ReceivedFrame> read_frame(platform::LocalStream& stream, platform::Deadline deadline);
// The close frame (op 2, body {}); a failure is ignored.
void send_close(platform::LocalStream& stream);
// Reads exactly `into.size()` bytes, waiting for them until the deadline.
IpcResult<void> read_exact_deadline(platform::LocalStream& stream, std::span<std::uint8_t> into,
                                    platform::Deadline deadline);

}  // namespace tavrin::discord_ipc
