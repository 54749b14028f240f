/*
 * Turns JSON into a PresenceUpdate, or into a text saying why it was refused. Text is parsed with
 * a callback that notes repeated keys, because the parsed object keeps one value per key and can
 * no longer show them. The value then passes the field checks: unknown keys, the required details,
 * then the optional texts. The first check that fails decides the message, so their order matters.
 */
#include "presence/presence_update.h"

#include <array>
#include <functional>
#include <string_view>
#include <vector>

namespace tavrin::presence {
namespace {

constexpr std::array<std::string_view, 4> field_names = {"name", "details", "smallImage", "joinCode"};
constexpr std::string_view expected_fields = "expected one of `name`, `details`, `smallImage`, `joinCode`";

// Describes the offending value for an error: 7 gives "integer `7`", true gives "boolean `true`".
// Arrays and objects give only their kind, without their contents.
std::string json_type_phrase(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case nlohmann::json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case nlohmann::json::value_t::string:
      return "string " + value.dump();
    case nlohmann::json::value_t::array:
      return "sequence";
    case nlohmann::json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

tl::expected<std::optional<std::string>, std::string> optional_text(const nlohmann::json& object,
                                                                    std::string_view key) {
  auto found = object.find(key);
  // Absent and null both mean not set and are no error: the outer expected carries a failure, the
  // inner optional a missing value.
  if (found == object.end() || found->is_null()) return std::optional<std::string>{};
  if (!found->is_string()) return tl::unexpected("invalid type: " + json_type_phrase(*found) + ", expected a string");
  return std::optional<std::string>(found->get<std::string>());
}

// Walks the parsed text and remembers the first key repeated within one object.
class DuplicateKeyFinder {
 public:
  bool operator()(int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    using Event = nlohmann::json::parse_event_t;
    if (event == Event::object_start) seen_.emplace_back();
    if (event == Event::object_end && !seen_.empty()) seen_.pop_back();
    // A key is compared only with those of the innermost open object, so {"a":{"a":1}} has no
    // duplicate while {"a":1,"a":2} does.
    if (event == Event::key && !seen_.empty()) {
      auto key = parsed.get<std::string>();
      for (const auto& earlier : seen_.back()) {
        if (earlier == key && duplicate_.empty()) duplicate_ = key;
      }
      seen_.back().push_back(std::move(key));
    }
    return true;
  }
  const std::string& duplicate() const { return duplicate_; }

 private:
  std::vector<std::vector<std::string>> seen_;
  std::string duplicate_;
};

}  // namespace

tl::expected<PresenceUpdate, std::string> presence_update_from_json(const nlohmann::json& value) {
  if (!value.is_object())
    return tl::unexpected("invalid type: " + json_type_phrase(value) + ", expected struct PresenceUpdate");
  // nlohmann::json iterates keys in sorted order, so with both z and b unknown, b is reported.
  // Running before the details check, this calls a misspelt "detail" unknown rather than details
  // missing.
  for (const auto& [key, ignored] : value.items()) {
    bool known = false;
    for (auto name : field_names) known = known || key == name;
    if (!known) return tl::unexpected("unknown field `" + key + "`, " + std::string(expected_fields));
  }
  PresenceUpdate update;
  auto details = value.find("details");
  if (details == value.end()) return tl::unexpected(std::string("missing field `details`"));
  // Null is refused here, unlike in the optional fields; an empty string passes.
  if (!details->is_string())
    return tl::unexpected("invalid type: " + json_type_phrase(*details) + ", expected a string");
  update.details = details->get<std::string>();

  auto name = optional_text(value, "name");
  if (!name) return tl::unexpected(name.error());
  auto small_image = optional_text(value, "smallImage");
  if (!small_image) return tl::unexpected(small_image.error());
  auto join_code = optional_text(value, "joinCode");
  if (!join_code) return tl::unexpected(join_code.error());
  update.name = std::move(*name);
  update.small_image = std::move(*small_image);
  update.join_code = std::move(*join_code);
  return update;
}

tl::expected<PresenceUpdate, std::string> presence_update_from_text(std::string_view text) {
  DuplicateKeyFinder finder;
  // The parser takes its callback by value; without std::ref the keys would be noted in a copy and
  // finder would stay empty. Malformed text comes back as a discarded value instead of an
  // exception.
  auto value = nlohmann::json::parse(text, std::ref(finder), /*allow_exceptions=*/false);
  if (value.is_discarded()) return tl::unexpected(std::string("expected struct PresenceUpdate"));
  if (!finder.duplicate().empty()) return tl::unexpected("duplicate field `" + finder.duplicate() + "`");
  return presence_update_from_json(value);
}

}  // namespace tavrin::presence
