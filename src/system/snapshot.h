#pragma once
// The snapshot that the main page polls: everything the dashboard shows about the
// desktop program in one reply.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "config/keybinds.h"
#include "platform/display_info.h"
#include "platform/screen_source.h"
#include "presence/presence_status.h"

namespace tavrin::system {

struct Snapshot {
  // Their JSON forms, as the files hold them (compact when written out).
  nlohmann::ordered_json settings;
  nlohmann::ordered_json keybinds;
  std::vector<DisplayInfo> displays;
  bool ocr_engine_ready = false;
  bool screen_access = false;
  bool roblox_running = false;
  presence::PresenceStatus presence;
  std::string version;
  // The platform, besides "any", whose capture bindings are registered here.
  Platform keybind_platform = Platform::Any;
};

// Keys in the order settings, keybinds, displays, recognizerReady, screenAccess,
// robloxRunning, presence, version, keybindPlatform.
nlohmann::ordered_json snapshot_json(const Snapshot& snapshot);

// Every display, or none at all when the list or any one display cannot be read.
std::vector<DisplayInfo> all_displays_or_none(const platform::ScreenSource& screen);

}  // namespace tavrin::system
