#pragma once
// Which kind of window is in front: the game client, one of this program's own windows,
// or anything else.

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/foreground_window.h"

namespace tavrin::focus {

// The game client, judged on a name: lowercased, it begins with "roblox" and does not
// contain "studio".
bool names_game_client(std::string_view name);

// The file name without its last extension; "/" and "\\" both separate folders.
std::string_view file_stem(std::string_view path);

// The game client is judged on the executable's stem, then on the application name;
// Sober's names (system/sober_client.h) count as the game client's.
platform::ForegroundClass classify_foreground(const platform::ForegroundWindow& window, std::uint32_t own_process_id,
                                              bool main_window_focused);

// The probe: undetermined when the query fails. `main_window_focused` is asked only when
// the window in front is this process's own.
platform::ForegroundClass foreground_probe(platform::ForegroundWindowQuery& query, std::uint32_t own_process_id,
                                           const std::function<bool()>& main_window_focused);

}  // namespace tavrin::focus
