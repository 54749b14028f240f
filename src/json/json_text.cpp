/*
 * Turns an ordered JSON tree into text by walking it recursively and appending to one string.
 * Containers write their own brackets and call back into write one level deeper, floating-point
 * numbers get their own formatting, and everything else goes through nlohmann's dump. The two
 * public functions differ only in the pretty flag, which decides the line feeds, the indent and
 * the blank after a colon. An exception thrown on the way is caught in write_text and becomes a
 * failed Result, so partial text never reaches the caller.
 */
#include "json/json_text.h"

#include <charconv>
#include <cmath>
#include <exception>

#include "json/float_number.h"

namespace tavrin::json {
namespace {

using Json = nlohmann::ordered_json;

class TextWriter {
 public:
  explicit TextWriter(bool pretty) : pretty_(pretty) { out_.reserve(128); }

  void write(const Json& value, int depth) {
    switch (value.type()) {
      case Json::value_t::object:
        return write_object(value, depth);
      case Json::value_t::array:
        return write_array(value, depth);
      case Json::value_t::number_float:
        return write_float(value.get<double>());
      case Json::value_t::string:
        // nlohmann escapes the string and checks its UTF-8 (throwing on bad bytes).
        out_ += value.dump();
        return;
      default:
        out_ += value.dump();
        return;
    }
  }

  std::string take() { return std::move(out_); }

 private:
  void write_object(const Json& object, int depth) {
    if (object.empty()) {
      out_ += "{}";
      return;
    }
    out_ += '{';
    bool first = true;
    for (const auto& [key, member] : object.items()) {
      if (!first) out_ += ',';
      first = false;
      new_line(depth + 1);
      // Wrapping the key in a JSON string gives it the same quoting, escaping and UTF-8 check as a
      // string value.
      out_ += Json(key).dump();
      out_ += pretty_ ? ": " : ":";
      write(member, depth + 1);
    }
    // Uses the container's own depth, so the closing bracket lines up with the line that opened
    // it.
    new_line(depth);
    out_ += '}';
  }

  void write_array(const Json& array, int depth) {
    if (array.empty()) {
      out_ += "[]";
      return;
    }
    out_ += '[';
    bool first = true;
    for (const auto& element : array) {
      if (!first) out_ += ',';
      first = false;
      new_line(depth + 1);
      write(element, depth + 1);
    }
    new_line(depth);
    out_ += ']';
  }

  void write_float(double value) {
    if (!std::isfinite(value)) {
      out_ += "null";
      return;
    }
    if (holds_float_exactly(value)) {
      out_ += float_text(static_cast<float>(value));
      return;
    }
    // The shortest text that reads back as the same double takes at most 24 characters, so the
    // buffer suffices and the error code needs no test.
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, written.ptr);
    // Keeps a whole number recognisable as a float: 16777217, which no float holds, comes out
    // without a point and becomes 16777217.0, while 1e+300 already has its e.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    out_ += text;
  }

  void new_line(int depth) {
    if (!pretty_) return;
    out_ += '\n';
    out_.append(static_cast<std::size_t>(depth) * 2, ' ');
  }

  bool pretty_;
  std::string out_;
};

Result<std::string> write_text(const Json& value, bool pretty) {
  try {
    TextWriter writer(pretty);
    writer.write(value, 0);
    return writer.take();
  } catch (const std::exception& e) {
    return fail(AppError::runtime(e.what()));
  }
}

}  // namespace

Result<std::string> pretty_text(const nlohmann::ordered_json& value) { return write_text(value, true); }

Result<std::string> compact_text(const nlohmann::ordered_json& value) { return write_text(value, false); }

}  // namespace tavrin::json
