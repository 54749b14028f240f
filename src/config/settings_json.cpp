#include "config/settings_json.h"

#include "config/variant_names.h"
#include "json/parse_document.h"
#include "json/record_fields.h"
#include "json/value_readers.h"

namespace tavrin {
namespace {

using nlohmann::ordered_json;
using json::Node;
using json::RecordFields;

constexpr std::array<std::string_view, 2> settings_keys = {"capture", "behaviour"};
constexpr std::array<std::string_view, 3> capture_keys = {"width", "height", "displayId"};
constexpr std::array<std::string_view, 18> behaviour_keys = {
    "captureEnabled",  "verifyWithRoblox", "copyOnDetect", "dismissAfterMs",       "closeToTray",
    "overlayPosition", "keepHistory",      "autoShift",    "alertSounds",          "desktopNotifications",
    "richPresence",    "hideServer",       "dingPunishments", "dingShifts",        "dingVolume",
    "onlyOverRoblox",  "debugLog",         "alerts"};
constexpr std::array<std::string_view, 6> alert_keys = {"id", "kind", "value", "enabled", "guildId", "server"};

ordered_json capture_to_json(const CaptureSettings& capture) {
  ordered_json out = ordered_json::object();
  out["width"] = capture.width;
  out["height"] = capture.height;
  out["displayId"] = capture.display_id ? ordered_json(*capture.display_id) : ordered_json(nullptr);
  return out;
}

ordered_json alert_to_json(const CustomAlert& alert) {
  ordered_json out = ordered_json::object();
  out["id"] = alert.id;
  out["kind"] = variant_name(alert.kind);
  out["value"] = alert.value;
  out["enabled"] = alert.enabled;
  out["guildId"] = alert.guild_id;
  out["server"] = alert.server;
  return out;
}

Result<std::optional<std::uint32_t>> read_optional_u32(const Node& node) { return json::read_nullable(node, json::read_u32); }
Result<OverlayPosition> read_overlay_position(const Node& node) {
  return json::read_variant<OverlayPosition>(node, "OverlayPosition", overlay_position_names);
}
Result<AutoShift> read_auto_shift(const Node& node) { return json::read_variant<AutoShift>(node, "AutoShift", auto_shift_names); }
Result<AlertKind> read_alert_kind(const Node& node) { return json::read_variant<AlertKind>(node, "AlertKind", alert_kind_names); }
Result<std::vector<CustomAlert>> read_alerts(const Node& node) { return json::read_list(node, custom_alert_from_json); }

}  // namespace

ordered_json behaviour_to_json(const BehaviourSettings& b) {
  ordered_json out = ordered_json::object();
  out["captureEnabled"] = b.capture_enabled;
  out["verifyWithRoblox"] = b.verify_with_roblox;
  out["copyOnDetect"] = b.copy_on_detect;
  out["dismissAfterMs"] = b.dismiss_after_ms;
  out["closeToTray"] = b.close_to_tray;
  out["overlayPosition"] = variant_name(b.overlay_position);
  out["keepHistory"] = b.keep_history;
  out["autoShift"] = variant_name(b.auto_shift);
  out["alertSounds"] = b.alert_sounds;
  out["desktopNotifications"] = b.desktop_notifications;
  out["richPresence"] = b.rich_presence;
  out["hideServer"] = b.hide_server;
  out["dingPunishments"] = b.ding_punishments;
  out["dingShifts"] = b.ding_shifts;
  out["dingVolume"] = b.ding_volume;
  out["onlyOverRoblox"] = b.only_over_roblox;
  out["debugLog"] = b.debug_log;
  ordered_json alerts = ordered_json::array();
  for (const auto& alert : b.alerts) alerts.push_back(alert_to_json(alert));
  out["alerts"] = std::move(alerts);
  return out;
}

ordered_json settings_to_json(const Settings& settings) {
  ordered_json out = ordered_json::object();
  out["capture"] = capture_to_json(settings.capture);
  out["behaviour"] = behaviour_to_json(settings.behaviour);
  return out;
}

Result<CaptureSettings> capture_settings_from_json(const Node& node) {
  RecordFields fields(node, "CaptureSettings", capture_keys);
  CaptureSettings out;
  out.display_id = std::nullopt;
  fields.required(0, out.width, json::read_u32);
  fields.required(1, out.height, json::read_u32);
  fields.optional(2, out.display_id, read_optional_u32);
  return fields.finish(std::move(out));
}

Result<CustomAlert> custom_alert_from_json(const Node& node) {
  RecordFields fields(node, "CustomAlert", alert_keys);
  CustomAlert out;
  fields.required(0, out.id, json::read_string);
  fields.required(1, out.kind, read_alert_kind);
  fields.required(2, out.value, json::read_string);
  fields.required(3, out.enabled, json::read_bool);
  fields.optional(4, out.guild_id, json::read_string);
  fields.optional(5, out.server, json::read_string);
  return fields.finish(std::move(out));
}

Result<BehaviourSettings> behaviour_settings_from_json(const Node& node) {
  RecordFields fields(node, "BehaviourSettings", behaviour_keys);
  // The defaults of keys that may be missing; they differ from default_settings.
  BehaviourSettings out;
  out.capture_enabled = true;
  out.overlay_position = OverlayPosition::TopCenter;
  out.keep_history = true;
  out.auto_shift = AutoShift::Off;
  out.alert_sounds = false;
  out.desktop_notifications = false;
  out.rich_presence = false;
  out.hide_server = false;
  out.ding_punishments = true;
  out.ding_shifts = true;
  out.ding_volume = 60;
  out.only_over_roblox = false;
  out.debug_log = false;
  out.alerts.clear();

  fields.optional(0, out.capture_enabled, json::read_bool);
  fields.required(1, out.verify_with_roblox, json::read_bool);
  fields.required(2, out.copy_on_detect, json::read_bool);
  fields.required(3, out.dismiss_after_ms, json::read_u64);
  fields.required(4, out.close_to_tray, json::read_bool);
  fields.optional(5, out.overlay_position, read_overlay_position);
  fields.optional(6, out.keep_history, json::read_bool);
  fields.optional(7, out.auto_shift, read_auto_shift);
  fields.optional(8, out.alert_sounds, json::read_bool);
  fields.optional(9, out.desktop_notifications, json::read_bool);
  fields.optional(10, out.rich_presence, json::read_bool);
  fields.optional(11, out.hide_server, json::read_bool);
  fields.optional(12, out.ding_punishments, json::read_bool);
  fields.optional(13, out.ding_shifts, json::read_bool);
  fields.optional(14, out.ding_volume, json::read_u8);
  fields.optional(15, out.only_over_roblox, json::read_bool);
  fields.optional(16, out.debug_log, json::read_bool);
  fields.optional(17, out.alerts, read_alerts);
  return fields.finish(std::move(out));
}

Result<Settings> settings_from_json(const Node& node) {
  RecordFields fields(node, "Settings", settings_keys);
  Settings out;
  fields.required(0, out.capture, capture_settings_from_json);
  fields.required(1, out.behaviour, behaviour_settings_from_json);
  return fields.finish(std::move(out));
}

Result<Settings> read_settings(std::string_view text) { return json::parse_document(text).and_then(settings_from_json); }

}  // namespace tavrin
