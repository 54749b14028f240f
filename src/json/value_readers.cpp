/*
 * Converts parsed nodes to typed values and words the errors for those that do not fit. Each
 * reader checks the node's kind first, then the range where there is one, and returns either the
 * value or an error placed at the node's end. The narrower unsigned readers share read_unsigned,
 * and the error texts share describe, so a value is named alike in all of them. Nothing here
 * changes a node or keeps state between calls.
 */
#include "json/value_readers.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace tavrin::json {
namespace {

// A quoted, escaped excerpt of a text for an error message, cut at a character boundary.
std::string quoted_excerpt(std::string_view text) {
  constexpr std::size_t limit = 64;
  std::string excerpt(text.substr(0, limit));
  // Trailing continuation bytes go first, then their lead byte, so no partial character remains.
  // With 63 ASCII letters before a two-byte character, the 64th byte is a lead byte and is
  // dropped, leaving 63.
  if (text.size() > limit) {
    while (!excerpt.empty() && (static_cast<unsigned char>(excerpt.back()) & 0xC0) == 0x80) excerpt.pop_back();
    if (!excerpt.empty() && static_cast<unsigned char>(excerpt.back()) >= 0xC0) excerpt.pop_back();
  }
  // The replace handler substitutes invalid bytes instead of throwing, so wording an error cannot
  // fail over the text it quotes.
  auto quoted = nlohmann::json(excerpt).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (text.size() > limit) quoted += "...";
  return quoted;
}

}  // namespace

AppError error_at(std::string_view message, TextPosition at) {
  return AppError::runtime(std::string(message) + " at line " + std::to_string(at.line) + ", column " +
                           std::to_string(at.column));
}

std::string describe(const Node& node) {
  switch (node.kind) {
    case Node::Kind::Null:
      return "null";
    case Node::Kind::Boolean:
      return node.boolean ? "boolean `true`" : "boolean `false`";
    case Node::Kind::Integer:
      return "integer `" + std::to_string(node.integer) + "`";
    case Node::Kind::Unsigned:
      return "integer `" + std::to_string(node.unsigned_integer) + "`";
    case Node::Kind::Float:
      // nlohmann's number text stays short and keeps the decimal point: 2.0 shows as 2.0, where
      // std::to_string would give 2.000000.
      return "floating point `" + nlohmann::json(node.floating).dump() + "`";
    case Node::Kind::String:
      return "string " + quoted_excerpt(node.text);
    case Node::Kind::Array:
      return "sequence";
    case Node::Kind::Object:
      return "map";
  }
  return "value";
}

AppError invalid_type(const Node& node, std::string_view expected) {
  return error_at("invalid type: " + describe(node) + ", expected " + std::string(expected), node.end);
}

Result<bool> read_bool(const Node& node) {
  if (node.kind != Node::Kind::Boolean) return fail(invalid_type(node, "a boolean"));
  return node.boolean;
}

Result<std::string> read_string(const Node& node) {
  if (node.kind != Node::Kind::String) return fail(invalid_type(node, "a string"));
  return node.text;
}

Result<std::uint64_t> read_unsigned(const Node& node, std::uint64_t max, std::string_view expected) {
  if (node.kind == Node::Kind::Unsigned) {
    if (node.unsigned_integer <= max) return node.unsigned_integer;
    return fail(error_at("invalid value: " + describe(node) + ", expected " + std::string(expected), node.end));
  }
  // The parser stores zero and above as Unsigned, even "-0", so an Integer from it is negative:
  // the right type but out of range. Hence -1 is an "invalid value", while 1.0, a Float, is an
  // "invalid type".
  if (node.kind == Node::Kind::Integer) {
    return fail(error_at("invalid value: " + describe(node) + ", expected " + std::string(expected), node.end));
  }
  return fail(invalid_type(node, expected));
}

Result<std::uint8_t> read_u8(const Node& node) {
  // The limit makes the narrowing lossless, as map runs only on success: 255 is cast, 256 has
  // already failed.
  return read_unsigned(node, std::numeric_limits<std::uint8_t>::max(), "u8").map([](std::uint64_t v) {
    return static_cast<std::uint8_t>(v);
  });
}

Result<std::uint32_t> read_u32(const Node& node) {
  return read_unsigned(node, std::numeric_limits<std::uint32_t>::max(), "u32").map([](std::uint64_t v) {
    return static_cast<std::uint32_t>(v);
  });
}

Result<std::uint64_t> read_u64(const Node& node) {
  return read_unsigned(node, std::numeric_limits<std::uint64_t>::max(), "u64");
}

Result<float> read_f32(const Node& node) {
  double value = 0.0;
  switch (node.kind) {
    case Node::Kind::Float:
      value = node.floating;
      break;
    case Node::Kind::Unsigned:
      // Whole numbers are accepted too, so a field written as 5 reads as 5.0.
      value = static_cast<double>(node.unsigned_integer);
      break;
    case Node::Kind::Integer:
      value = static_cast<double>(node.integer);
      break;
    default:
      return fail(invalid_type(node, "f32"));
  }
  // Must come before the cast, because converting a double beyond float's range is undefined. 1e39
  // fails here, while 0.1 passes and merely loses precision.
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
    return fail(error_at("invalid value: " + describe(node) + ", expected a finite f32", node.end));
  }
  return static_cast<float>(value);
}

Result<std::size_t> read_variant_index(const Node& node, std::string_view enumeration,
                                       std::span<const std::string_view> names) {
  if (node.kind != Node::Kind::String) return fail(invalid_type(node, "enum " + std::string(enumeration)));
  // read_variant casts this position straight to its enumeration, so the names must stand in the
  // order of the enumerators' values, counted from 0.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (node.text == names[i]) return i;
  }
  std::string expected;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Three names join as `a`, `b` or `c`, and two as `a` or `b`; a single name stands alone,
    // without "one of" before it.
    expected += (i == 0 ? "`" : (i + 1 == names.size() ? " or `" : ", `"));
    expected += names[i];
    expected += '`';
  }
  return fail(error_at(
      "unknown variant " + quoted_excerpt(node.text) + ", expected " + (names.size() > 1 ? "one of " : "") + expected,
      node.end));
}

}  // namespace tavrin::json
