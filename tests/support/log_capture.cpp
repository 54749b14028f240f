/*
 * Collects log lines through a callback that the constructor installs and the destructor removes;
 * messages() and contains() work on parsed copies of them.
 */
#include "support/log_capture.h"

#include "log_sinks/log_ring.h"

namespace tavrin::testing {

LogCapture::LogCapture(diagnostics::Level max_level) {
  // The callback holds `this`, so it must be uninstalled before the members go.
  diagnostics::install_logger(max_level, [this](std::string_view line) {
    {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
    }
    // Called outside the lock, so a slow sink does not block readers.
    log_sinks::log_sink(line);
  });
}

LogCapture::~LogCapture() { diagnostics::uninstall_logger(); }

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> LogCapture::messages() const {
  std::vector<std::string> out;
  for (const auto& line : lines()) {
    // Lines that do not parse are skipped.
    if (auto entry = log_sinks::parse_log_line(line)) out.push_back(entry->message);
  }
  return out;
}

bool LogCapture::contains(std::string_view message_part) const {
  for (const auto& message : messages()) {
    if (message.find(message_part) != std::string::npos) return true;
  }
  return false;
}

}  // namespace tavrin::testing
