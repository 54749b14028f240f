#pragma once
// The in-memory ring of recent log lines that the Logs page reads, and the sink that
// feeds it (and the debug log file, while that is on).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::log_sinks {

struct DiagnosticEntry {
  std::uint64_t at = 0;
  std::string level;
  std::string target;
  std::string message;

  bool operator==(const DiagnosticEntry&) const = default;
};

// Splits a finished line into an entry; nothing when it has fewer than four fields or
// its first field is not an unsigned 64-bit decimal (an optional leading '+' allowed).
std::optional<DiagnosticEntry> parse_log_line(std::string_view line);

class LogRing {
 public:
  static constexpr std::size_t capacity = 1000;

  void push(DiagnosticEntry entry);
  // A copy of every entry, oldest first.
  std::vector<DiagnosticEntry> snapshot() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::deque<DiagnosticEntry> entries_;
};

// The process-wide ring.
LogRing& log_ring();

// The pipeline's output: stores one finished line in the ring and, while the debug log
// is on, appends it to lumiro.log. Never fails and never logs.
void log_sink(std::string_view line);

}  // namespace tavrin::log_sinks
