#pragma once
// What happens when something throws where nobody can handle it: every thread body,
// pool task, command body and main-loop callback runs inside `run_guarded`, and an
// exception that escapes it is reported as exactly one ERROR line under the target
// "lumiro::panic", "panicked at <file>:<line>:<column>" (":" and the text follow when
// there is one). Nothing is written to the standard error stream.

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/source_location.h"

namespace tavrin::runtime {

inline constexpr std::string_view panic_target = "lumiro::panic";

// A broken invariant, raised by `panic`; remembers where it was raised.
class Panic final : public std::exception {
 public:
  Panic(std::string text, SourceLocation where) : text_(std::move(text)), where_(where) {}
  const char* what() const noexcept override { return text_.c_str(); }
  const std::string& text() const { return text_; }
  const SourceLocation& where() const { return where_; }

 private:
  std::string text_;
  SourceLocation where_;
};

[[noreturn]] void panic(std::string text, SourceLocation where = SourceLocation::current());

// "panicked at src/x.cpp:12:5" plus ":\n<text>" when the text is not empty.
std::string panic_message(const SourceLocation& where, std::string_view text);

// Logs the exception being handled (call inside a catch block). A `Panic` reports the
// place it was raised; any other exception reports `caught_at`.
void report_current_exception(const SourceLocation& caught_at) noexcept;

// Runs `body`; returns false when it threw (after reporting it once).
template <class Body>
bool run_guarded(Body&& body, SourceLocation caught_at = SourceLocation::current()) noexcept {
  try {
    std::forward<Body>(body)();
    return true;
  } catch (...) {
    report_current_exception(caught_at);
    return false;
  }
}

// Makes an exception that escapes every guard (std::terminate) log its panic line and
// end the process with exit code 101, silently.
void install_panic_hook();

}  // namespace tavrin::runtime
