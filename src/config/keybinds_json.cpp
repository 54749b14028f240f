/*
 * Converts key bindings between the in-memory structs and JSON. Reading starts from text, which is
 * parsed into Nodes and then read record by record, while writing builds an ordered_json directly.
 * The two directions share the variant name tables but spell the field names separately, so a
 * renamed key must be changed in both.
 */
#include "config/keybinds_json.h"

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

// The list must be an array; elements that fail are left out.
Result<std::vector<GlobalKeybind>> read_global_list(const Node& node) {
  if (node.kind != Node::Kind::Array) return fail(json::invalid_type(node, "a sequence"));
  std::vector<GlobalKeybind> bindings;
  for (const auto& item : node.items) {
    // A failed element is skipped without an error. With three items of which the second has an
    // unknown action, the result holds the first and the third, in that order.
    if (auto binding = global_keybind_from_json(item)) bindings.push_back(std::move(*binding));
  }
  return bindings;
}

}  // namespace

// Writes each field, including an empty name or combo, so unbound bindings survive a round trip.
// The ordered type keeps the keys in the order they are assigned here.
ordered_json keybinds_to_json(const Keybinds& keybinds) {
  ordered_json capture = ordered_json::array();
  for (const auto& binding : keybinds.capture) {
    ordered_json out = ordered_json::object();
    out["id"] = binding.id;
    out["combo"] = binding.combo;
    out["isPrimary"] = binding.is_primary;
    out["name"] = binding.name;
    out["platform"] = variant_name(binding.platform);
    capture.push_back(std::move(out));
  }
  ordered_json global = ordered_json::array();
  for (const auto& binding : keybinds.global) {
    ordered_json out = ordered_json::object();
    out["action"] = variant_name(binding.action);
    out["combo"] = binding.combo;
    global.push_back(std::move(out));
  }
  ordered_json out = ordered_json::object();
  out["capture"] = std::move(capture);
  out["global"] = std::move(global);
  return out;
}

// id, combo and isPrimary must be present. A record without name or platform is still accepted and
// keeps the defaults of CaptureKeybind: an empty name and Platform::Any.
Result<CaptureKeybind> capture_keybind_from_json(const Node& node) {
  return json::read_record(
      node, "CaptureKeybind", CaptureKeybind{}, required_field("id", &CaptureKeybind::id, json::read_string),
      required_field("combo", &CaptureKeybind::combo, json::read_string),
      required_field("isPrimary", &CaptureKeybind::is_primary, json::read_bool),
      optional_field("name", &CaptureKeybind::name, json::read_string),
      optional_field("platform", &CaptureKeybind::platform, json::variant_of<Platform>("Platform", platform_names)));
}

// Both fields are required, so a missing combo fails the record, while an empty string is a valid
// combo that means unbound. Within the global list such a failure costs just that element.
Result<GlobalKeybind> global_keybind_from_json(const Node& node) {
  return json::read_record(node, "GlobalKeybind", GlobalKeybind{},
                           required_field("action", &GlobalKeybind::action,
                                          json::variant_of<GlobalAction>("GlobalAction", global_action_names)),
                           required_field("combo", &GlobalKeybind::combo, json::read_string));
}

Result<Keybinds> keybinds_from_json(const Node& node) {
  return json::read_record(node, "Keybinds", Keybinds{},
                           required_field("capture", &Keybinds::capture, json::list_of(capture_keybind_from_json)),
                           required_field("global", &Keybinds::global, read_global_list));
}

Result<Keybinds> read_keybinds(std::string_view text) {
  // A parse error is returned as it is, and keybinds_from_json runs only on a parsed document.
  return json::parse_document(text).and_then(keybinds_from_json);
}

}  // namespace tavrin
