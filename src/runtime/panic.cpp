/*
 * Formats and logs exceptions that reached a guard or std::terminate. report_current_exception
 * rethrows the one being handled to learn its type and text, then writes one error line; the
 * terminate handler takes the same path before it ends the process.
 */
#include "runtime/panic.h"

#include <unistd.h>

#include <cstdlib>

#include "diagnostics/log.h"

namespace tavrin::runtime {
namespace {

// Paths relative to the repository, as a reader of the log expects them.
std::string_view short_file_name(std::string_view file) {
  // "/work/src/runtime/panic.cpp" becomes "src/runtime/panic.cpp"; a path with none of these roots
  // is kept whole.
  for (std::string_view root : {"/src/", "/tests/", "/bench/"}) {
    if (auto at = file.rfind(root); at != std::string_view::npos) return file.substr(at + 1);
  }
  return file;
}

std::string text_of_current_exception(const SourceLocation*& raised_at) {
  try {
    throw;
  } catch (const Panic& panic) {
    // Points into the exception object, which stays alive while the caller's own handler is
    // active.
    raised_at = &panic.where();
    return panic.text();
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return {};
  }
}

[[noreturn]] void on_terminate() noexcept {
  // std::terminate can also run without an exception, for example when a joinable std::thread is
  // destroyed; then nothing is logged. _exit skips static destructors and atexit handlers.
  if (std::current_exception()) report_current_exception(SourceLocation::current());
  ::_exit(101);
}

}  // namespace

void panic(std::string text, SourceLocation where) { throw Panic(std::move(text), where); }

std::string panic_message(const SourceLocation& where, std::string_view text) {
  std::string out = "panicked at ";
  out += short_file_name(where.file_name());
  out += ':' + std::to_string(where.line) + ':' + std::to_string(where.column);
  if (!text.empty()) {
    out += ":\n";
    out += text;
  }
  return out;
}

void report_current_exception(const SourceLocation& caught_at) noexcept {
  try {
    const SourceLocation* raised_at = &caught_at;
    std::string text = text_of_current_exception(raised_at);
    diagnostics::error(panic_target, panic_message(*raised_at, text));
  } catch (...) {
    // Out of memory while reporting: nothing more can be done quietly.
  }
}

void install_panic_hook() { std::set_terminate(on_terminate); }

}  // namespace tavrin::runtime
