#pragma once
// On Linux the game client runs inside Sober, a flatpak (application id
// "org.vinegarhq.Sober") whose program is "sober": its processes and windows go by those
// names, not by names beginning with "roblox".

#include <string_view>

namespace tavrin::system {

// The name, in any letter case, is Sober's program name or its application id.
bool names_sober(std::string_view name);

}  // namespace tavrin::system
