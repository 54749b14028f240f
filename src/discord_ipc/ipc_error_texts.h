#pragma once
// The texts of every failure of the Discord pipe; the presence status shows them.

#include <cstddef>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

namespace tavrin::discord_ipc {

inline constexpr std::string_view discord_not_open = "Discord isn't open";
inline constexpr std::string_view discord_closed = "Discord closed the connection";
inline constexpr std::string_view discord_silent = "Discord didn't answer";
inline constexpr std::string_view discord_unexpected = "Discord sent an unexpected reply";
inline constexpr std::string_view discord_refused_connection = "Discord refused the connection";
inline constexpr std::string_view discord_refused_activity = "Discord refused the activity";

// At most this many characters of a text the peer sends are kept.
inline constexpr std::size_t max_peer_text_chars = 256;

// Every operation on the pipe gives a value or the text of what went wrong.
template <class T>
using IpcResult = tl::expected<T, std::string>;

inline tl::unexpected<std::string> ipc_failure(std::string_view text) { return tl::unexpected(std::string(text)); }

}  // namespace tavrin::discord_ipc
