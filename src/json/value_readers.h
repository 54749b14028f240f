#pragma once
// Reading typed values out of a parsed document. Every failure is a Runtime error whose
// text names what was found, what was expected, and the line and column.

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error/app_error.h"
#include "json/document.h"

namespace tavrin::json {

// "<message> at line L, column C".
AppError error_at(std::string_view message, TextPosition at);

// What a value is, for error texts: `string "abc"`, `integer 5`, `array`, ...
std::string describe(const Node& node);

// "invalid type: <what was found>, expected <expected>".
AppError invalid_type(const Node& node, std::string_view expected);

Result<bool> read_bool(const Node& node);
Result<std::string> read_string(const Node& node);
// A whole number from 0 to `max`; `expected` names the type in error texts.
Result<std::uint64_t> read_unsigned(const Node& node, std::uint64_t max, std::string_view expected);
Result<std::uint8_t> read_u8(const Node& node);
Result<std::uint32_t> read_u32(const Node& node);
Result<std::uint64_t> read_u64(const Node& node);
// Any number within the range of a finite 32-bit float.
Result<float> read_f32(const Node& node);

// One of the enumeration's variant names, matched exactly; the variant's index.
Result<std::size_t> read_variant_index(const Node& node, std::string_view enumeration,
                                       std::span<const std::string_view> names);

template <class Enum, std::size_t N>
Result<Enum> read_variant(const Node& node, std::string_view enumeration,
                          const std::array<std::string_view, N>& names) {
  return read_variant_index(node, enumeration, names).map([](std::size_t index) { return static_cast<Enum>(index); });
}

// Null reads as none; anything else through `read`.
template <class Read>
auto read_nullable(const Node& node, Read&& read) -> Result<std::optional<typename decltype(read(node))::value_type>> {
  using Value = typename decltype(read(node))::value_type;
  if (node.kind == Node::Kind::Null) return std::optional<Value>();
  auto value = read(node);
  if (!value) return fail(value.error());
  return std::optional<Value>(std::move(*value));
}

// A JSON array whose every element reads through `read`; the first failure fails it.
template <class Read>
auto read_list(const Node& node, Read&& read) -> Result<std::vector<typename decltype(read(node))::value_type>> {
  using Value = typename decltype(read(node))::value_type;
  if (node.kind != Node::Kind::Array) return fail(invalid_type(node, "a sequence"));
  std::vector<Value> values;
  values.reserve(node.items.size());
  for (const auto& item : node.items) {
    auto value = read(item);
    if (!value) return fail(value.error());
    values.push_back(std::move(*value));
  }
  return values;
}

// Readers made from readers, to hand to a record field: nullable(read_u32),
// list_of(read_alert), variant_of<Platform>("Platform", platform_names). The names must
// outlive the reader.
template <class Read>
auto nullable(Read read) {
  return [read](const Node& node) { return read_nullable(node, read); };
}

template <class Read>
auto list_of(Read read) {
  return [read](const Node& node) { return read_list(node, read); };
}

template <class Enum, std::size_t N>
auto variant_of(std::string_view enumeration, const std::array<std::string_view, N>& names) {
  return [enumeration, &names](const Node& node) { return read_variant<Enum>(node, enumeration, names); };
}

}  // namespace tavrin::json
