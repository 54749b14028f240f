/*
 * Moves whole frames over a local stream and turns stream failures into the fixed error texts. A
 * read takes the 8-byte header first, checks the length it announces, then reads and parses that
 * many bytes, all against the same deadline.
 */
#include "discord_ipc/frame_io.h"

#include <array>
#include <vector>

namespace tavrin::discord_ipc {

IpcResult<void> write_frame(platform::LocalStream& stream, Op op, const nlohmann::json& body) {
  if (!stream.write_all(encode_frame(op, body))) return ipc_failure(discord_closed);
  return {};
}

IpcResult<void> read_exact_deadline(platform::LocalStream& stream, std::span<std::uint8_t> into,
                                    platform::Deadline deadline) {
  // A read may deliver only part of what is asked: if 3 of 8 header bytes arrive, the span shrinks
  // to the last 5 and the loop goes on. An empty span succeeds without touching the stream.
  while (!into.empty()) {
    auto got = stream.read_some(into, deadline);
    if (!got) return ipc_failure(got.error() == platform::StreamFailure::TimedOut ? discord_silent : discord_closed);
    into = into.subspan(*got);
  }
  return {};
}

IpcResult<ReceivedFrame> read_frame(platform::LocalStream& stream, platform::Deadline deadline) {
  std::array<std::uint8_t, frame_header_size> header_bytes{};
  if (auto read = read_exact_deadline(stream, header_bytes, deadline); !read) return tl::unexpected(read.error());
  FrameHeader header = decode_frame_header(header_bytes);
  // Checked before the buffer is allocated, since the 32-bit length could ask for almost 4 GiB. A
  // body of exactly 1,048,576 bytes is still accepted.
  if (header.length > max_frame_body) return ipc_failure(discord_unexpected);

  std::vector<std::uint8_t> body(header.length);
  if (auto read = read_exact_deadline(stream, body, deadline); !read) return tl::unexpected(read.error());
  // With exceptions off, bad JSON comes back as a discarded value. An empty body ends up there
  // too, because no bytes are not a JSON value.
  auto value = nlohmann::json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return ipc_failure(discord_unexpected);
  return ReceivedFrame{.op = header.op, .body = std::move(value)};
}

void send_close(platform::LocalStream& stream) { (void)write_frame(stream, Op::Close, nlohmann::json::object()); }

}  // namespace tavrin::discord_ipc
