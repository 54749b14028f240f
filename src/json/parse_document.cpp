#include "json/parse_document.h"

#include <exception>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tavrin::json {
namespace {

// Feeds the parser one byte at a time and records how far it has read, so that each
// parse event can be given its place in the text.
class TrackingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TrackingIterator(const char* at, const char** furthest) : at_(at), furthest_(furthest) {}
  reference operator*() const { return *at_; }
  TrackingIterator& operator++() {
    ++at_;
    *furthest_ = at_;
    return *this;
  }
  TrackingIterator operator++(int) {
    auto before = *this;
    ++*this;
    return before;
  }
  bool operator==(const TrackingIterator& other) const { return at_ == other.at_; }

 private:
  const char* at_;
  const char** furthest_;
};

// Turns byte offsets into lines and columns, scanning the text once from front to back.
class PositionCounter {
 public:
  explicit PositionCounter(std::string_view text)
      : begin_(text.data()), scanned_(text.data()), line_start_(text.data()) {}

  TextPosition at(const char* point) {
    if (point < scanned_) {
      scanned_ = line_start_ = begin_;
      line_ = 1;
    }
    for (; scanned_ < point; ++scanned_) {
      if (*scanned_ == '\n') {
        ++line_;
        line_start_ = scanned_ + 1;
      }
    }
    return {line_, static_cast<std::size_t>(point - line_start_)};
  }

 private:
  const char* begin_;
  const char* scanned_;
  const char* line_start_;
  std::size_t line_ = 1;
};

class TreeBuilder {
 public:
  using Json = nlohmann::json;

  TreeBuilder(std::string_view text, std::size_t max_depth, const char** furthest)
      : text_(text), max_depth_(max_depth), furthest_(furthest), positions_(text) {}

  bool null() { return add_scalar(Node{}); }
  bool boolean(bool value) {
    Node node;
    node.kind = Node::Kind::Boolean;
    node.boolean = value;
    return add_scalar(std::move(node));
  }
  bool number_integer(Json::number_integer_t value) {
    Node node;
    if (value >= 0) {  // "-0"
      node.kind = Node::Kind::Unsigned;
      node.unsigned_integer = static_cast<std::uint64_t>(value);
    } else {
      node.kind = Node::Kind::Integer;
      node.integer = value;
    }
    return add_number(std::move(node));
  }
  bool number_unsigned(Json::number_unsigned_t value) {
    Node node;
    node.kind = Node::Kind::Unsigned;
    node.unsigned_integer = value;
    return add_number(std::move(node));
  }
  bool number_float(Json::number_float_t value, const std::string& /*as written*/) {
    Node node;
    node.kind = Node::Kind::Float;
    node.floating = value;
    return add_number(std::move(node));
  }
  bool string(std::string& value) {
    Node node;
    node.kind = Node::Kind::String;
    node.text = std::move(value);
    return add_scalar(std::move(node));
  }
  bool binary(Json::binary_t& /*value*/) { return refuse("binary values are not JSON"); }

  bool start_object(std::size_t /*elements*/) { return open(Node::Kind::Object); }
  bool key(std::string& name) {
    Node& object = *open_.back();
    object.members.push_back(Member{std::move(name), positions_.at(*furthest_), Node{}});
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t /*elements*/) { return open(Node::Kind::Array); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t /*position*/, const std::string& /*last token*/, const nlohmann::detail::exception& ex) {
    // "[json.exception.parse_error.101] parse error at line 1, column 2: ..." without the id.
    std::string text = ex.what();
    if (const auto id_end = text.find("] "); !text.empty() && text.front() == '[' && id_end != std::string::npos) {
      text.erase(0, id_end + 2);
    }
    if (text.find(" at line ") == std::string::npos) {  // number overflow says no place
      const auto at = positions_.at(*furthest_);
      text += " at line " + std::to_string(at.line) + ", column " + std::to_string(at.column);
    }
    error_ = std::move(text);
    return false;
  }

  Result<Node> finish(bool parsed) {
    if (!parsed) return fail(AppError::runtime(error_.empty() ? "the JSON text could not be parsed" : error_));
    // The parser takes a NUL byte for the end of the input; no JSON text holds one
    // outside a string (where it is refused), so one here follows the value.
    if (const auto nul = text_.find('\0'); nul != std::string_view::npos) {
      const auto at = positions_.at(text_.data() + nul + 1);
      return fail(AppError::runtime("trailing characters at line " + std::to_string(at.line) + ", column " +
                                    std::to_string(at.column)));
    }
    return std::move(root_);
  }

 private:
  // The slot the next value goes into: the root, the last member's value or a new element.
  Node& next_slot() {
    if (open_.empty()) return root_;
    Node& container = *open_.back();
    if (container.kind == Node::Kind::Object) return container.members.back().value;
    return container.items.emplace_back();
  }

  bool add_scalar(Node node) {
    node.end = positions_.at(*furthest_);
    next_slot() = std::move(node);
    return true;
  }

  // The parser reads one byte past a number to see where it ends; that byte is not the number's.
  bool add_number(Node node) {
    const char* end = *furthest_;
    if (end > text_.data() && !is_number_byte(end[-1])) --end;
    node.end = positions_.at(end);
    next_slot() = std::move(node);
    return true;
  }

  static bool is_number_byte(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
  }

  bool open(Node::Kind kind) {
    if (open_.size() >= max_depth_) {
      const auto at = positions_.at(*furthest_);
      return refuse("nesting deeper than " + std::to_string(max_depth_) + " levels at line " + std::to_string(at.line) +
                    ", column " + std::to_string(at.column));
    }
    Node& slot = next_slot();
    slot.kind = kind;
    open_.push_back(&slot);
    return true;
  }

  bool close() {
    open_.back()->end = positions_.at(*furthest_);
    open_.pop_back();
    return true;
  }

  bool refuse(std::string text) {
    error_ = std::move(text);
    return false;
  }

  std::string_view text_;
  std::size_t max_depth_;
  const char** furthest_;
  PositionCounter positions_;
  Node root_;
  // The containers still open, innermost last. A container's address is stable while
  // it is open: siblings are only added after it closes.
  std::vector<Node*> open_;
  std::string error_;
};

}  // namespace

Result<Node> parse_document(std::string_view text, std::size_t max_depth) {
  try {
    const char* furthest = text.data();
    TreeBuilder builder(text, max_depth, &furthest);
    TrackingIterator first(text.data(), &furthest);
    TrackingIterator last(text.data() + text.size(), &furthest);
    const bool parsed = nlohmann::json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json, true);
    return builder.finish(parsed);
  } catch (const std::exception& e) {
    return fail(AppError::runtime(e.what()));
  }
}

}  // namespace tavrin::json
