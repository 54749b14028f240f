/*
 * Passes log lines through one process-wide logger, held in a shared pointer that a mutex guards.
 * A call to log copies that pointer, drops the line when no logger is installed or the level is
 * too detailed, and otherwise renders the fields into the message, builds the tab-separated line
 * and calls the output on the calling thread. Installing or uninstalling only swaps the pointer,
 * so either may happen while other threads are logging.
 */
#include "diagnostics/log.h"

#include <chrono>
#include <memory>
#include <mutex>

#include "diagnostics/quoted.h"

namespace tavrin::diagnostics {
namespace {

struct Logger {
  Level max_level;
  LineOutput output;
};

std::mutex logger_mutex;
std::shared_ptr<const Logger> installed_logger;

// The lock lasts only for the pointer copy. The output therefore runs unlocked and may log again
// without deadlock, and the copy keeps a logger alive for a call in progress even after
// uninstall_logger has returned. Several threads can be inside the same output at once.
std::shared_ptr<const Logger> current_logger() {
  std::lock_guard lock(logger_mutex);
  return installed_logger;
}

}  // namespace

std::string_view level_name(Level level) {
  switch (level) {
    case Level::Error:
      return "ERROR";
    case Level::Warn:
      return "WARN";
    case Level::Info:
      return "INFO";
    case Level::Debug:
      return "DEBUG";
    case Level::Trace:
      return "TRACE";
  }
  return "TRACE";
}

LogField text_field(std::string_view name, std::string_view value) {
  return {name, std::string(value), LogField::Form::Quoted};
}

LogField display_field(std::string_view name, std::string_view value) {
  return {name, std::string(value), LogField::Form::Plain};
}

void install_logger(Level max_level, LineOutput output) {
  auto logger = std::make_shared<const Logger>(Logger{max_level, std::move(output)});
  std::lock_guard lock(logger_mutex);
  installed_logger = std::move(logger);
}

void uninstall_logger() {
  std::lock_guard lock(logger_mutex);
  installed_logger.reset();
}

bool enabled(Level level) {
  auto logger = current_logger();
  // Levels count up from Error (0) to Trace (4), so a smaller value is more severe: with max_level
  // Info (2), Warn (1) passes and Debug (3) does not.
  return logger && level <= logger->max_level;
}

void log(Level level, std::string_view target, std::string_view message, std::initializer_list<LogField> fields) {
  auto logger = current_logger();
  if (!logger || level > logger->max_level) return;
  try {
    logger->output(format_log_line(now_unix_ms(), level, target, render_message(message, fields)));
  } catch (...) {
    // Logging must never take the caller down (out of memory while formatting, say).
  }
}

std::string render_message(std::string_view message, std::initializer_list<LogField> fields) {
  std::string out(message);
  for (const LogField& field : fields) {
    out.push_back(' ');
    out.append(field.name);
    out.push_back('=');
    out += field.form == LogField::Form::Quoted ? quoted(field.value) : field.value;
  }
  return out;
}

std::string format_log_line(std::uint64_t at_ms, Level level, std::string_view target, std::string_view message) {
  std::string line = std::to_string(at_ms);
  line.push_back('\t');
  line.append(level_name(level));
  line.push_back('\t');
  line.append(target);
  line.push_back('\t');
  // Tabs separate the columns and a line feed would split the record, so neither may survive in
  // the message. Quoted fields arrive with theirs already escaped; this step catches the message
  // text and plain fields.
  for (char c : message) line.push_back(c == '\n' || c == '\r' || c == '\t' ? ' ' : c);
  return line;
}

std::uint64_t now_unix_ms() {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  // A clock set before 1970 gives a negative count, which the cast alone would turn into a huge
  // number.
  return ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
}

}  // namespace tavrin::diagnostics
