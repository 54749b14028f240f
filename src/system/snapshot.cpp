/*
 * Builds the page's JSON reply from a filled snapshot, and gathers the display list for it.
 */
#include "system/snapshot.h"

#include "capture/display_info_json.h"
#include "config/variant_names.h"

namespace tavrin::system {

using Json = nlohmann::ordered_json;

Json snapshot_json(const Snapshot& snapshot) {
  Json displays = Json::array();
  for (const auto& display : snapshot.displays) displays.push_back(display_info_json(display));
  // The ordered JSON type keeps insertion order, so the order of these pairs is the order in the
  // reply. The key names are what the page reads and need not match the field names.
  return Json{{"settings", snapshot.settings},
              {"keybinds", snapshot.keybinds},
              {"displays", std::move(displays)},
              {"recognizerReady", snapshot.ocr_engine_ready},
              {"screenAccess", snapshot.screen_access},
              {"robloxRunning", snapshot.roblox_running},
              {"presence", presence::to_json(snapshot.presence)},
              {"version", snapshot.version},
              {"keybindPlatform", variant_name(snapshot.keybind_platform)}};
}

std::vector<DisplayInfo> all_displays_or_none(const platform::ScreenSource& screen) {
  auto listed = screen.displays();
  if (!listed) return {};
  std::vector<DisplayInfo> out;
  for (const auto& display : *listed) {
    // Drops the displays already collected too, so a caller never gets a partial list.
    if (!display) return {};
    out.push_back(*display);
  }
  return out;
}

}  // namespace tavrin::system
