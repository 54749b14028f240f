#pragma once
// A parsed JSON document that remembers where each value ends in the text, so that a
// reader can name the line and column of what it rejects. Objects keep every member in
// the order written, duplicates included: whether a duplicate is allowed is the
// reader's decision.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavrin::json {

// 1-based line; column = bytes of that line up to and including the last byte read.
struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 0;

  bool operator==(const TextPosition&) const = default;
};

struct Member;

struct Node {
  enum class Kind { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

  Kind kind = Kind::Null;
  bool boolean = false;
  // Kind Integer: a negative whole number.
  std::int64_t integer = 0;
  // Kind Unsigned: a whole number from 0 up.
  std::uint64_t unsigned_integer = 0;
  // Kind Float: a number with a fraction or exponent, or a whole number beyond 64 bits.
  double floating = 0.0;
  // Kind String.
  std::string text;
  std::vector<Node> items;
  std::vector<Member> members;
  // Just after the value.
  TextPosition end;
};

struct Member {
  std::string key;
  // Just after the key.
  TextPosition key_end;
  Node value;
};

}  // namespace tavrin::json
