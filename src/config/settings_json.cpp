/*
 * Converts settings to and from JSON, one function for each nested record. Writing starts at
 * settings_to_json and fills each object key by key. Reading runs from read_settings through
 * settings_from_json to the capture and behaviour readers, and from there to one call of
 * custom_alert_from_json for each alert. A reader hands json::read_record a starting value and a
 * list of fields, so the value an absent optional key ends up with is decided by that starting
 * value. Key names are spelled out separately in the writers and the readers, and a change to one
 * must be made in the other.
 */
#include "config/settings_json.h"

#include "config/variant_names.h"
#include "json/parse_document.h"
#include "json/record_fields.h"
#include "json/value_readers.h"

namespace tavrin {
namespace {

using json::Node;
using json::optional_field;
using json::required_field;
using nlohmann::ordered_json;

ordered_json capture_to_json(const CaptureSettings& capture) {
  ordered_json out = ordered_json::object();
  out["width"] = capture.width;
  out["height"] = capture.height;
  // The test is on the optional, not on its value, so display 0 is written as 0 and only an absent
  // choice becomes null. The reader accepts null through json::nullable.
  out["displayId"] = capture.display_id ? ordered_json(*capture.display_id) : ordered_json(nullptr);
  return out;
}

ordered_json alert_to_json(const CustomAlert& alert) {
  ordered_json out = ordered_json::object();
  out["id"] = alert.id;
  out["kind"] = variant_name(alert.kind);
  out["value"] = alert.value;
  out["enabled"] = alert.enabled;
  // An empty guild_id is written as an empty string, which reads back as an alert for any server.
  out["guildId"] = alert.guild_id;
  out["server"] = alert.server;
  return out;
}

// The values of behaviour keys that may be missing; they differ from default_settings.
BehaviourSettings behaviour_when_keys_are_missing() {
  // Starts from the member initialisers. verify_with_roblox, copy_on_detect, dismiss_after_ms and
  // close_to_tray are not set below because the reader requires their keys, so their starting
  // values never reach a successful result.
  BehaviourSettings out;
  out.capture_enabled = true;
  out.overlay_position = OverlayPosition::TopCenter;
  out.keep_history = true;
  out.auto_shift = AutoShift::Off;
  // This and the next two are true in the member initialisers, as is only_over_roblox below. A
  // file without "richPresence" therefore reads as false, while a missing file gives true.
  out.alert_sounds = false;
  out.desktop_notifications = false;
  out.rich_presence = false;
  out.hide_server = false;
  // Equal to the initialisers today. Being set here, they keep their meaning for files without
  // these keys even if a default in the header changes.
  out.ding_punishments = true;
  out.ding_shifts = true;
  out.ding_volume = 60;
  out.only_over_roblox = false;
  out.debug_log = false;
  out.alerts.clear();
  return out;
}

}  // namespace

// The order of the assignments is the order of the keys in the file, because ordered_json keeps
// insertion order.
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
  // An 8-bit unsigned value is stored by the JSON library as a number, so 60 is written as 60 and
  // not as a character.
  out["dingVolume"] = b.ding_volume;
  out["onlyOverRoblox"] = b.only_over_roblox;
  out["debugLog"] = b.debug_log;
  // Created as an array explicitly, so that having no alerts gives [] and not null, the value of a
  // default-constructed node.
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
  CaptureSettings out;
  out.display_id = std::nullopt;
  // Width and height are required, so the 300 and 100 in the starting value never stand in for a
  // missing key. Only displayId may be absent, and that means the same as null: no choice.
  return json::read_record(node, "CaptureSettings", std::move(out),
                           required_field("width", &CaptureSettings::width, json::read_u32),
                           required_field("height", &CaptureSettings::height, json::read_u32),
                           optional_field("displayId", &CaptureSettings::display_id, json::nullable(json::read_u32)));
}

// An alert without guildId or server keeps the empty strings of CustomAlert{}, so it applies to
// any server. The other four keys are required.
Result<CustomAlert> custom_alert_from_json(const Node& node) {
  return json::read_record(
      node, "CustomAlert", CustomAlert{}, required_field("id", &CustomAlert::id, json::read_string),
      required_field("kind", &CustomAlert::kind, json::variant_of<AlertKind>("AlertKind", alert_kind_names)),
      required_field("value", &CustomAlert::value, json::read_string),
      required_field("enabled", &CustomAlert::enabled, json::read_bool),
      optional_field("guildId", &CustomAlert::guild_id, json::read_string),
      optional_field("server", &CustomAlert::server, json::read_string));
}

// The starting value must stay behaviour_when_keys_are_missing() and not BehaviourSettings{}, or
// absent optional keys would read differently. A new setting needs a field here and a line in
// behaviour_to_json, and its value for older files belongs in that function if it is optional.
Result<BehaviourSettings> behaviour_settings_from_json(const Node& node) {
  return json::read_record(
      node, "BehaviourSettings", behaviour_when_keys_are_missing(),
      optional_field("captureEnabled", &BehaviourSettings::capture_enabled, json::read_bool),
      required_field("verifyWithRoblox", &BehaviourSettings::verify_with_roblox, json::read_bool),
      required_field("copyOnDetect", &BehaviourSettings::copy_on_detect, json::read_bool),
      required_field("dismissAfterMs", &BehaviourSettings::dismiss_after_ms, json::read_u64),
      required_field("closeToTray", &BehaviourSettings::close_to_tray, json::read_bool),
      optional_field("overlayPosition", &BehaviourSettings::overlay_position,
                     json::variant_of<OverlayPosition>("OverlayPosition", overlay_position_names)),
      optional_field("keepHistory", &BehaviourSettings::keep_history, json::read_bool),
      optional_field("autoShift", &BehaviourSettings::auto_shift,
                     json::variant_of<AutoShift>("AutoShift", auto_shift_names)),
      optional_field("alertSounds", &BehaviourSettings::alert_sounds, json::read_bool),
      optional_field("desktopNotifications", &BehaviourSettings::desktop_notifications, json::read_bool),
      optional_field("richPresence", &BehaviourSettings::rich_presence, json::read_bool),
      optional_field("hideServer", &BehaviourSettings::hide_server, json::read_bool),
      optional_field("dingPunishments", &BehaviourSettings::ding_punishments, json::read_bool),
      optional_field("dingShifts", &BehaviourSettings::ding_shifts, json::read_bool),
      optional_field("dingVolume", &BehaviourSettings::ding_volume, json::read_u8),
      optional_field("onlyOverRoblox", &BehaviourSettings::only_over_roblox, json::read_bool),
      optional_field("debugLog", &BehaviourSettings::debug_log, json::read_bool),
      optional_field("alerts", &BehaviourSettings::alerts, json::list_of(custom_alert_from_json)));
}

// Both sections are required, so a document holding only "capture" fails as a whole and is not
// completed from the defaults in Settings{}.
Result<Settings> settings_from_json(const Node& node) {
  return json::read_record(node, "Settings", Settings{},
                           required_field("capture", &Settings::capture, capture_settings_from_json),
                           required_field("behaviour", &Settings::behaviour, behaviour_settings_from_json));
}

// The reader runs only when parsing succeeded; a parse error is passed on to the caller unchanged.
Result<Settings> read_settings(std::string_view text) {
  return json::parse_document(text).and_then(settings_from_json);
}

}  // namespace tavrin
