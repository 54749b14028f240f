#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "diagnostics/log.h"

namespace tavrin::testing {

// Installs the logging pipeline for the lifetime of the object and keeps every line
// that passes the filter. Lines also reach the real sink (ring and debug log), as in
// the program.
class LogCapture {
 public:
  explicit LogCapture(diagnostics::Level max_level = diagnostics::Level::Info);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const;
  // The message field of every line, in order.
  std::vector<std::string> messages() const;
  bool contains(std::string_view message_part) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace tavrin::testing
