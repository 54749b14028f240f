#pragma once
// The user's persisted settings. The member initialisers are the defaults used when
// settings.json is missing or unreadable; a reader fills missing keys by its own rules.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {

enum class OverlayPosition { Center, TopCenter, BottomCenter, TopLeft, TopRight, BottomLeft, BottomRight };

// What the dashboard does with the user's shift when the game opens or closes.
enum class AutoShift { Off, Ask, Automatic };

enum class AlertKind { Punishment, Join };

struct CaptureSettings {
  std::uint32_t width = 300;
  std::uint32_t height = 100;
  // A chosen display; none means no choice.
  std::optional<std::uint32_t> display_id;

  bool operator==(const CaptureSettings&) const = default;
};

struct CustomAlert {
  // Made by the page: 1 to 40 of A-Z, a-z, 0-9, "-", "_" once normalised.
  std::string id;
  AlertKind kind = AlertKind::Punishment;
  // The punishment type name (punishment) or the player's username (join).
  std::string value;
  bool enabled = false;
  // The server the alert is limited to (decimal digits); empty means any server.
  std::string guild_id;
  // Display name of that server.
  std::string server;

  bool operator==(const CustomAlert&) const = default;
};

struct BehaviourSettings {
  bool capture_enabled = true;
  bool verify_with_roblox = true;
  bool copy_on_detect = false;
  // Overlay auto-hide delay; 0 means never.
  std::uint64_t dismiss_after_ms = 6000;
  bool close_to_tray = true;
  OverlayPosition overlay_position = OverlayPosition::TopCenter;
  bool keep_history = true;
  AutoShift auto_shift = AutoShift::Off;
  bool alert_sounds = true;
  bool desktop_notifications = true;
  bool rich_presence = true;
  bool hide_server = false;
  bool ding_punishments = true;
  bool ding_shifts = true;
  std::uint8_t ding_volume = 60;
  bool only_over_roblox = true;
  bool debug_log = false;
  std::vector<CustomAlert> alerts;

  bool operator==(const BehaviourSettings&) const = default;
};

struct Settings {
  CaptureSettings capture;
  BehaviourSettings behaviour;

  bool operator==(const Settings&) const = default;
};

// The value used when settings.json is missing or unreadable.
Settings default_settings();

}  // namespace tavrin
