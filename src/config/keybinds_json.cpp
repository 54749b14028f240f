#include "config/keybinds_json.h"

#include "config/variant_names.h"
#include "json/parse_document.h"
#include "json/record_fields.h"
#include "json/value_readers.h"

namespace tavrin {
namespace {

using nlohmann::ordered_json;
using json::Node;
using json::RecordFields;

constexpr std::array<std::string_view, 2> keybinds_keys = {"capture", "global"};
constexpr std::array<std::string_view, 5> capture_keybind_keys = {"id", "combo", "isPrimary", "name", "platform"};
constexpr std::array<std::string_view, 2> global_keybind_keys = {"action", "combo"};

Result<Platform> read_platform(const Node& node) { return json::read_variant<Platform>(node, "Platform", platform_names); }
Result<GlobalAction> read_global_action(const Node& node) {
  return json::read_variant<GlobalAction>(node, "GlobalAction", global_action_names);
}
Result<std::vector<CaptureKeybind>> read_capture_list(const Node& node) {
  return json::read_list(node, capture_keybind_from_json);
}

// The list must be an array; elements that fail are left out.
Result<std::vector<GlobalKeybind>> read_global_list(const Node& node) {
  if (node.kind != Node::Kind::Array) return fail(json::invalid_type(node, "a sequence"));
  std::vector<GlobalKeybind> bindings;
  for (const auto& item : node.items) {
    if (auto binding = global_keybind_from_json(item)) bindings.push_back(std::move(*binding));
  }
  return bindings;
}

}  // namespace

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

Result<CaptureKeybind> capture_keybind_from_json(const Node& node) {
  RecordFields fields(node, "CaptureKeybind", capture_keybind_keys);
  CaptureKeybind out;
  fields.required(0, out.id, json::read_string);
  fields.required(1, out.combo, json::read_string);
  fields.required(2, out.is_primary, json::read_bool);
  fields.optional(3, out.name, json::read_string);
  fields.optional(4, out.platform, read_platform);
  return fields.finish(std::move(out));
}

Result<GlobalKeybind> global_keybind_from_json(const Node& node) {
  RecordFields fields(node, "GlobalKeybind", global_keybind_keys);
  GlobalKeybind out;
  fields.required(0, out.action, read_global_action);
  fields.required(1, out.combo, json::read_string);
  return fields.finish(std::move(out));
}

Result<Keybinds> keybinds_from_json(const Node& node) {
  RecordFields fields(node, "Keybinds", keybinds_keys);
  Keybinds out;
  fields.required(0, out.capture, read_capture_list);
  fields.required(1, out.global, read_global_list);
  return fields.finish(std::move(out));
}

Result<Keybinds> read_keybinds(std::string_view text) { return json::parse_document(text).and_then(keybinds_from_json); }

}  // namespace tavrin
