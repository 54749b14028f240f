#pragma once
// The logging pipeline every line of the program passes through: a level filter applied
// before anything is formatted, then one output that receives the finished line
// "<at>\t<LEVEL>\t<target>\t<message>".

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace tavrin::diagnostics {

// Most severe first; a filter of Info lets Error, Warn and Info through.
enum class Level { Error, Warn, Info, Debug, Trace };

std::string_view level_name(Level level);

// A named value rendered after the message as " name=value".
struct LogField {
  enum class Form { Quoted, Plain };
  std::string_view name;
  std::string value;
  Form form;
};

// A plain text value, written in double quotes with escapes.
LogField text_field(std::string_view name, std::string_view value);
// A value recorded through its display form, written as is.
LogField display_field(std::string_view name, std::string_view value);
// Numbers and booleans, written plainly.
template <class T>
requires std::is_arithmetic_v<T> LogField number_field(std::string_view name, T value) {
  if constexpr (std::is_same_v<T, bool>) {
    return {name, value ? "true" : "false", LogField::Form::Plain};
  } else {
    return {name, std::to_string(value), LogField::Form::Plain};
  }
}

using LineOutput = std::function<void(std::string_view line)>;

// Installs the pipeline: lines at or above `max_level` are formatted and handed to
// `output`. Until one is installed, nothing is logged.
void install_logger(Level max_level, LineOutput output);
void uninstall_logger();

// Whether a line at `level` would pass the installed filter.
bool enabled(Level level);

void log(Level level, std::string_view target, std::string_view message, std::initializer_list<LogField> fields = {});

inline void error(std::string_view target, std::string_view message, std::initializer_list<LogField> fields = {}) {
  log(Level::Error, target, message, fields);
}
inline void warn(std::string_view target, std::string_view message, std::initializer_list<LogField> fields = {}) {
  log(Level::Warn, target, message, fields);
}
inline void info(std::string_view target, std::string_view message, std::initializer_list<LogField> fields = {}) {
  log(Level::Info, target, message, fields);
}
// The target of user-facing warnings, the lines the Logs page shows.
inline constexpr std::string_view notice_target = "notice";

// A user-facing warning.
inline void notice(std::string_view message) { log(Level::Warn, notice_target, message); }

inline void debug(std::string_view target, std::string_view message, std::initializer_list<LogField> fields = {}) {
  log(Level::Debug, target, message, fields);
}

// The message followed by " name=value" for each field, in order.
std::string render_message(std::string_view message, std::initializer_list<LogField> fields);

// One finished line; line feeds, carriage returns and tabs in the message become blanks.
std::string format_log_line(std::uint64_t at_ms, Level level, std::string_view target, std::string_view message);

// Milliseconds since the Unix epoch, 0 if the clock is before it.
std::uint64_t now_unix_ms();

}  // namespace tavrin::diagnostics
