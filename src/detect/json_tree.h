#pragma once
// A JSON reader for replies from outside hosts. Unlike a plain DOM it keeps every member
// of an object in order, duplicates included, so a decoder can refuse a reply that
// names one of its keys twice instead of silently taking the last value.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace tavrin::detect {

struct JsonNode {
  enum class Kind { Null, Bool, Signed, Unsigned, Float, String, Array, Object };

  Kind kind = Kind::Null;
  bool boolean = false;
  std::int64_t signed_number = 0;
  std::uint64_t unsigned_number = 0;
  double float_number = 0.0;
  std::string text;
  std::vector<JsonNode> items;
  // An object's members in order, duplicates kept: names[i] names values[i].
  std::vector<std::string> member_names;
  std::vector<JsonNode> member_values;
};

// Deeper nesting than this is refused: no reply of the hosts comes close.
inline constexpr std::size_t max_json_depth = 64;

// Parses one complete JSON text (no byte-order mark, no comments, valid UTF-8). The
// error is a short description for the developer.
tl::expected<JsonNode, std::string> parse_json_tree(std::string_view text);

// The member `key` of an object: null when absent, an error when the key appears twice.
tl::expected<const JsonNode*, std::string> unique_member(const JsonNode& object, std::string_view key);

}  // namespace tavrin::detect
