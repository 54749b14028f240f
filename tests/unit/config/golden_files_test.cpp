// The exact texts of settings.json and keybinds.json and of their compact reply form.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "config/keybinds_json.h"
#include "config/settings_json.h"
#include "json/json_text.h"

namespace tavrin {
namespace {

// Reads a fixture below TAVRIN_SOURCE_DIR. If the variable is unset, the test is marked failed but
// reading goes on from the current directory, and a file that cannot be opened also fails and
// yields an empty string. Binary mode keeps line endings as they are, because the comparisons are
// byte for byte.
std::string fixture(const std::string& name) {
  const char* root = std::getenv("TAVRIN_SOURCE_DIR");
  EXPECT_NE(root, nullptr);
  std::ifstream in(std::string(root ? root : ".") + "/tests/fixtures/config/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return {std::istreambuf_iterator<char>(in), {}};
}

// The custom-settings fixtures spell out these values, so a change here needs the same change in
// both the pretty and the compact file.
Settings custom_settings() {
  Settings s;
  s.capture.display_id = 2;
  auto& b = s.behaviour;
  b.capture_enabled = false;
  b.verify_with_roblox = false;
  b.copy_on_detect = true;
  b.dismiss_after_ms = 0;
  b.close_to_tray = false;
  b.overlay_position = OverlayPosition::BottomRight;
  b.keep_history = false;
  b.auto_shift = AutoShift::Ask;
  b.alert_sounds = false;
  b.desktop_notifications = false;
  b.rich_presence = false;
  b.hide_server = true;
  b.ding_punishments = false;
  b.ding_shifts = false;
  b.ding_volume = 100;
  b.only_over_roblox = false;
  b.debug_log = true;
  // The quotes, the backslash and the multi-byte characters pin down how strings are escaped, and
  // the second alert covers empty strings.
  b.alerts = {{"join-1", AlertKind::Join, "PlayerOne", true, "1234567890", "Caf\xc3\xa9 \"Night\" \xe2\x98\x95"},
              {"p_2", AlertKind::Punishment, "Kick\\Ban", false, "", ""}};
  return s;
}

TEST(GoldenFiles, DefaultSettingsFile) {
  EXPECT_EQ(json::pretty_text(settings_to_json(default_settings())).value(), fixture("default-settings.json"));
}

TEST(GoldenFiles, CustomSettingsFileAndReply) {
  EXPECT_EQ(json::pretty_text(settings_to_json(custom_settings())).value(), fixture("custom-settings.json"));
  EXPECT_EQ(json::compact_text(settings_to_json(custom_settings())).value(), fixture("custom-settings.compact.json"));
  // Reading the text back must give an equal struct, which catches a field that is written but
  // read wrongly.
  EXPECT_EQ(read_settings(fixture("custom-settings.json")).value(), custom_settings());
}

TEST(GoldenFiles, DefaultKeybindsFileAndReply) {
  EXPECT_EQ(json::pretty_text(keybinds_to_json(default_keybinds())).value(), fixture("default-keybinds.json"));
  EXPECT_EQ(json::compact_text(keybinds_to_json(default_keybinds())).value(), fixture("default-keybinds.compact.json"));
}

}  // namespace
}  // namespace tavrin
