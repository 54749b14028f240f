/*
 * Reads typed values out of a command's JSON arguments and turns a missing or ill-typed one into
 * an error text. The readers share one path: a lookup, a type test, then the conversion, with
 * failures wrapped so that they name the key and the command. Errors come back as values, and the
 * type is tested before a conversion that would throw on a mismatch.
 */
#include "commands/arguments.h"

namespace tavrin::commands {

std::string describe_json_value(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return std::string("boolean ") + (value.get<bool>() ? "true" : "false");
    case nlohmann::json::value_t::number_integer:
      return "integer " + std::to_string(value.get<std::int64_t>());
    // The JSON parser stores non-negative integers as unsigned and negative ones as signed, so
    // both cases are needed and share one wording.
    case nlohmann::json::value_t::number_unsigned:
      return "integer " + std::to_string(value.get<std::uint64_t>());
    case nlohmann::json::value_t::number_float:
      return "floating point " + value.dump();
    case nlohmann::json::value_t::string:
      // The dump adds quotes and escapes, and the replace handler substitutes invalid UTF-8, which
      // would otherwise make dump throw while an error is being described.
      return "string " + value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    case nlohmann::json::value_t::array:
      return "sequence";
    case nlohmann::json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

std::string invalid_type(const nlohmann::json& found, std::string_view expected) {
  return "invalid type: " + describe_json_value(found) + ", expected " + std::string(expected);
}

// The command name is copied but the JSON is held by reference, so the arguments must outlive this
// object.
Arguments::Arguments(std::string_view command, const nlohmann::json& args, ChannelOpener open_channel)
    : command_(command), args_(args), open_channel_(std::move(open_channel)) {}

const nlohmann::json* Arguments::find(std::string_view key) const {
  // Arguments that are not an object behave as if each key were absent. The pointer returned below
  // points into the caller's JSON and is not owned.
  if (!args_.is_object()) return nullptr;
  auto found = args_.find(key);
  return found == args_.end() ? nullptr : &*found;
}

// Only absence fails here. A key holding null is found, so the reader's type test rejects it, as
// in "invalid type: null, expected a string".
Arg<const nlohmann::json*> Arguments::required(std::string_view key) const {
  const nlohmann::json* value = find(key);
  if (!value) {
    return tl::unexpected(invalid(key, "command " + command_ + " missing required key " + std::string(key)));
  }
  return value;
}

std::string Arguments::invalid(std::string_view key, std::string_view reason) const {
  return "invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + std::string(reason);
}

Arg<std::string> Arguments::string(std::string_view key) const {
  auto value = required(key);
  if (!value) return tl::unexpected(value.error());
  if (!(*value)->is_string()) return tl::unexpected(invalid(key, invalid_type(**value, "a string")));
  return (*value)->get<std::string>();
}

Arg<std::optional<std::string>> Arguments::optional_string(std::string_view key) const {
  const nlohmann::json* value = find(key);
  // Null must be handled before the string test, which would reject it.
  if (!value || value->is_null()) return std::optional<std::string>();
  if (!value->is_string()) return tl::unexpected(invalid(key, invalid_type(*value, "a string or null")));
  return std::optional<std::string>(value->get<std::string>());
}

Arg<bool> Arguments::boolean(std::string_view key) const {
  auto value = required(key);
  if (!value) return tl::unexpected(value.error());
  if (!(*value)->is_boolean()) return tl::unexpected(invalid(key, invalid_type(**value, "a boolean")));
  return (*value)->get<bool>();
}

Arg<double> Arguments::number(std::string_view key) const {
  auto value = required(key);
  if (!value) return tl::unexpected(value.error());
  // Integers pass as well and are converted; beyond 2^53 they may lose their exact value.
  if (!(*value)->is_number()) return tl::unexpected(invalid(key, invalid_type(**value, "a number")));
  return (*value)->get<double>();
}

Arg<std::vector<std::string>> Arguments::strings(std::string_view key) const {
  auto value = required(key);
  if (!value) return tl::unexpected(value.error());
  if (!(*value)->is_array()) return tl::unexpected(invalid(key, invalid_type(**value, "a sequence of strings")));
  std::vector<std::string> out;
  out.reserve((*value)->size());
  for (const auto& item : **value) {
    // One wrong element fails the whole list, and the reason describes that element, not the
    // array.
    if (!item.is_string()) return tl::unexpected(invalid(key, invalid_type(item, "a string")));
    out.push_back(item.get<std::string>());
  }
  return out;
}

Arg<ProgressChannel> Arguments::channel(std::string_view key) const {
  auto value = required(key);
  if (!value) return tl::unexpected(value.error());
  const nlohmann::json& channel = **value;
  // find is called on objects alone; for other values end() is a placeholder, and the test below
  // short-circuits before name is dereferenced.
  auto name = channel.is_object() ? channel.find("channel") : channel.end();
  // The limit of 200 bytes includes the 17-byte prefix, leaving up to 183 for the rest of the
  // name.
  bool valid = channel.is_object() && name != channel.end() && name->is_string() &&
               name->get_ref<const std::string&>().starts_with(channel_event_prefix) &&
               name->get_ref<const std::string&>().size() <= 200;
  if (!valid) return tl::unexpected(invalid(key, invalid_type(channel, "a progress channel")));
  // An empty opener is the constructor's default, and calling it would throw. The shape is tested
  // first, so a malformed channel is reported as such even without an opener.
  if (!open_channel_) return tl::unexpected(invalid(key, "progress channels are not available here"));
  return open_channel_(name->get<std::string>());
}

}  // namespace tavrin::commands
