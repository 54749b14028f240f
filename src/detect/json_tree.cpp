/*
 * Parses JSON text into a JsonNode tree through the parser's SAX events, which report repeated
 * keys that a DOM would merge. Each event adds a node to the innermost open container; a handler
 * that returns false stops the parse, and finish then turns the outcome into a tree or an error.
 * unique_member searches the finished tree and reports a repeated key only when that key is asked
 * for.
 */
#include "detect/json_tree.h"

#include <nlohmann/json.hpp>

namespace tavrin::detect {
namespace {

// Builds the tree without recursion; refuses nesting deeper than max_json_depth, so the
// tree's own destruction stays shallow too.
class TreeBuilder {
 public:
  using json = nlohmann::json;

  bool null() { return add(JsonNode{}); }
  bool boolean(bool value) {
    JsonNode node;
    node.kind = JsonNode::Kind::Bool;
    node.boolean = value;
    return add(std::move(node));
  }
  bool number_integer(json::number_integer_t value) {
    JsonNode node;
    node.kind = JsonNode::Kind::Signed;
    node.signed_number = value;
    return add(std::move(node));
  }
  bool number_unsigned(json::number_unsigned_t value) {
    JsonNode node;
    node.kind = JsonNode::Kind::Unsigned;
    node.unsigned_number = value;
    return add(std::move(node));
  }
  bool number_float(json::number_float_t value, const json::string_t&) {
    JsonNode node;
    node.kind = JsonNode::Kind::Float;
    node.float_number = value;
    return add(std::move(node));
  }
  bool string(json::string_t& value) {
    JsonNode node;
    node.kind = JsonNode::Kind::String;
    node.text = std::move(value);
    return add(std::move(node));
  }
  bool binary(json::binary_t&) { return refuse("binary values are not JSON"); }
  bool start_object(std::size_t) { return open(JsonNode::Kind::Object); }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(JsonNode::Kind::Array); }
  bool end_array() { return close(); }
  bool key(json::string_t& name) {
    pending_key_ = std::move(name);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    return refuse(error.what());
  }

  // Call once, after the parse, as it moves the tree out. The stored error goes first because it
  // says more than the general message.
  tl::expected<JsonNode, std::string> finish(bool parsed) {
    if (!error_.empty()) return tl::unexpected(error_);
    if (!parsed || !done_) return tl::unexpected(std::string("not a complete JSON text"));
    return std::move(root_);
  }

 private:
  // Keeps the first error, the one that stopped the parse.
  bool refuse(std::string text) {
    if (error_.empty()) error_ = std::move(text);
    return false;
  }

  // Places a finished value into its parent (or as the root) and returns where it went.
  JsonNode* place(JsonNode node) {
    if (open_.empty()) {
      root_ = std::move(node);
      done_ = true;
      return &root_;
    }
    JsonNode& parent = *open_.back();
    if (parent.kind == JsonNode::Kind::Array) {
      parent.items.push_back(std::move(node));
      return &parent.items.back();
    }
    // The key is used up as soon as its value starts: in {"a":{"b":1}} "a" is stored when the
    // inner object opens, before "b" overwrites pending_key_.
    parent.member_names.push_back(std::move(pending_key_));
    parent.member_values.push_back(std::move(node));
    return &parent.member_values.back();
  }

  bool add(JsonNode node) {
    place(std::move(node));
    return true;
  }

  bool open(JsonNode::Kind kind) {
    // Checked before the push, so 64 containers may be open at once and the 65th is refused.
    if (open_.size() >= max_json_depth) return refuse("JSON nested too deeply");
    JsonNode node;
    node.kind = kind;
    // The container goes into its parent while still empty and is filled in place through this
    // pointer.
    open_.push_back(place(std::move(node)));
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  JsonNode root_;
  bool done_ = false;
  // The containers being filled, outermost first. Pointers stay valid: a container only
  // grows while it is the innermost open one.
  std::vector<JsonNode*> open_;
  std::string pending_key_;
  std::string error_;
};

}  // namespace

tl::expected<JsonNode, std::string> parse_json_tree(std::string_view text) {
  // The parser would skip a byte-order mark silently, so it is refused here.
  if (text.starts_with("\xEF\xBB\xBF")) return tl::unexpected(std::string("byte-order mark before JSON"));
  TreeBuilder builder;
  bool parsed = false;
  try {
    // The last two arguments refuse text after the value and treat comments as errors.
    parsed = nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true, false);
  } catch (const std::exception& error) {
    return tl::unexpected(std::string(error.what()));
  }
  return builder.finish(parsed);
}

// The pointer refers into `object` and is valid only while that node lives unchanged. A node that
// is not an object has no member names and so gives null.
tl::expected<const JsonNode*, std::string> unique_member(const JsonNode& object, std::string_view key) {
  const JsonNode* found = nullptr;
  for (std::size_t i = 0; i < object.member_names.size(); ++i) {
    if (object.member_names[i] != key) continue;
    if (found) return tl::unexpected("duplicate key \"" + std::string(key) + "\"");
    found = &object.member_values[i];
  }
  return found;
}

}  // namespace tavrin::detect
