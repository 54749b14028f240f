#pragma once
// One frame of the Discord pipe: op and body length as little-endian 32-bit numbers,
// then the body, one compact JSON value.

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

namespace tavrin::discord_ipc {

enum class Op : std::uint32_t { Handshake = 0, Frame = 1, Close = 2 };

inline constexpr std::size_t frame_header_size = 8;
// A received body longer than this is refused unread.
inline constexpr std::uint32_t max_frame_body = 1'048'576;

struct FrameHeader {
  std::uint32_t op = 0;
  std::uint32_t length = 0;
};

// The whole frame in one buffer, so that it goes out in one write.
std::vector<std::uint8_t> encode_frame(Op op, const nlohmann::json& body);
FrameHeader decode_frame_header(const std::array<std::uint8_t, frame_header_size>& bytes);

}  // namespace tavrin::discord_ipc
