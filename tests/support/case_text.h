#pragma once
// The text a parameterised case feeds in, made fit to name the case in ctest and in a
// failure report: control and non-ASCII bytes escaped, a long text cut short, quoted
// when spaces start or end it.

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace tavrin::testing {

inline std::string case_text(std::string_view text, std::size_t limit = 60) {
  if (text.empty()) return "(empty)";
  std::string out;
  for (unsigned char c : text.substr(0, limit)) {
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c >= 0x7f || c == ';') {
      // ';' would split the name where CMake reads it as a list.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > limit) out += "...(" + std::to_string(text.size()) + " bytes)";
  // Quoted when a space starts or ends it, which a name would lose.
  if (text.front() == ' ' || out.back() == ' ') out = '"' + out + '"';
  return out;
}

}  // namespace tavrin::testing
