#include "system/snapshot.h"

#include <charconv>
#include <cmath>

namespace tavrin::system {
namespace {

using Json = nlohmann::ordered_json;

// A 32-bit float in its shortest form (1.25, not 1.25000000000; 2.0 stays a float).
Json float_number(float value) {
  if (!std::isfinite(value)) return nullptr;
  char text[32];
  auto end = std::to_chars(std::begin(text), std::end(text), value).ptr;
  Json number = Json::parse(std::string(text, end));
  if (number.is_number_integer()) return Json(static_cast<double>(value));
  return number;
}

}  // namespace

Json display_info_json(const DisplayInfo& display) {
  return Json{{"id", display.id},
              {"bounds",
               Json{{"x", display.bounds.x},
                    {"y", display.bounds.y},
                    {"width", display.bounds.width},
                    {"height", display.bounds.height}}},
              {"scaleFactor", float_number(display.scale_factor)},
              {"isPrimary", display.is_primary}};
}

Json snapshot_json(const Snapshot& snapshot) {
  Json displays = Json::array();
  for (const auto& display : snapshot.displays) displays.push_back(display_info_json(display));
  return Json{{"settings", snapshot.settings},
              {"keybinds", snapshot.keybinds},
              {"displays", std::move(displays)},
              {"recognizerReady", snapshot.recognizer_ready},
              {"screenAccess", snapshot.screen_access},
              {"robloxRunning", snapshot.roblox_running},
              {"presence", presence::to_json(snapshot.presence)},
              {"version", snapshot.version}};
}

std::vector<DisplayInfo> all_displays_or_none(const platform::ScreenSource& screen) {
  auto listed = screen.displays();
  if (!listed) return {};
  std::vector<DisplayInfo> out;
  for (const auto& display : *listed) {
    if (!display) return {};
    out.push_back(*display);
  }
  return out;
}

}  // namespace tavrin::system
