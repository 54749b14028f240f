#pragma once
// Key bindings to and from JSON. The `global` list is read leniently: an element that
// does not make a GlobalKeybind is dropped and the others keep their order.

#include <nlohmann/json.hpp>
#include <string_view>

#include "config/keybinds.h"
#include "error/app_error.h"
#include "json/document.h"

namespace tavrin {

nlohmann::ordered_json keybinds_to_json(const Keybinds& keybinds);

Result<Keybinds> keybinds_from_json(const json::Node& node);
// Parses the text (one JSON value, nothing after it) and reads it.
Result<Keybinds> read_keybinds(std::string_view text);

Result<CaptureKeybind> capture_keybind_from_json(const json::Node& node);
Result<GlobalKeybind> global_keybind_from_json(const json::Node& node);

}  // namespace tavrin
