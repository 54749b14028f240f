#pragma once
// Settings to and from JSON. The writer emits every field in its fixed order; the
// reader requires some keys and gives the others their own defaults when missing
// (not always those of default_settings: a missing alertSounds reads as false).

#include <nlohmann/json.hpp>
#include <string_view>

#include "config/settings.h"
#include "error/app_error.h"
#include "json/document.h"

namespace tavrin {

nlohmann::ordered_json settings_to_json(const Settings& settings);
nlohmann::ordered_json behaviour_to_json(const BehaviourSettings& behaviour);

Result<Settings> settings_from_json(const json::Node& node);
// Parses the text (one JSON value, nothing after it) and reads it.
Result<Settings> read_settings(std::string_view text);

Result<CaptureSettings> capture_settings_from_json(const json::Node& node);
Result<BehaviourSettings> behaviour_settings_from_json(const json::Node& node);
Result<CustomAlert> custom_alert_from_json(const json::Node& node);

}  // namespace tavrin
