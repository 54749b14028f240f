#include "discord_ipc/frame.h"

namespace tavrin::discord_ipc {
namespace {

void put_u32_le(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t get_u32_le(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

}  // namespace

std::vector<std::uint8_t> encode_frame(Op op, const nlohmann::json& body) {
  // Bodies come from our own records, whose texts are valid UTF-8; replace rather than
  // throw should one ever not be.
  std::string text = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::vector<std::uint8_t> frame;
  frame.reserve(frame_header_size + text.size());
  put_u32_le(frame, static_cast<std::uint32_t>(op));
  put_u32_le(frame, static_cast<std::uint32_t>(text.size()));
  frame.insert(frame.end(), text.begin(), text.end());
  return frame;
}

FrameHeader decode_frame_header(const std::array<std::uint8_t, frame_header_size>& bytes) {
  return {.op = get_u32_le(bytes.data()), .length = get_u32_le(bytes.data() + 4)};
}

}  // namespace tavrin::discord_ipc
