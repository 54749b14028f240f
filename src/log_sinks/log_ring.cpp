/*
 * Sends each finished log line to two places: split at its tabs into a bounded ring in memory, and
 * unchanged to the debug log file. A line that does not parse misses the ring but still reaches
 * the file.
 */
#include "log_sinks/log_ring.h"

#include <charconv>

#include "log_sinks/debug_log.h"

namespace tavrin::log_sinks {
namespace {

std::optional<std::uint64_t> parse_unsigned(std::string_view text) {
  // from_chars takes no plus sign, so one is removed first. "+42" gives 42; "++42", "-1", "42x"
  // and a value above 64 bits give nothing.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<DiagnosticEntry> parse_log_line(std::string_view line) {
  std::string_view parts[3];
  // Only the first three tabs separate fields; later ones stay in the message.
  for (auto& part : parts) {
    auto tab = line.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    part = line.substr(0, tab);
    line.remove_prefix(tab + 1);
  }
  auto at = parse_unsigned(parts[0]);
  if (!at) return std::nullopt;
  return DiagnosticEntry{*at, std::string(parts[1]), std::string(parts[2]), std::string(line)};
}

void LogRing::push(DiagnosticEntry entry) {
  std::lock_guard lock(mutex_);
  // Makes room before adding, so the ring never holds more than 1000 entries.
  if (entries_.size() >= capacity) entries_.pop_front();
  entries_.push_back(std::move(entry));
}

std::vector<DiagnosticEntry> LogRing::snapshot() const {
  std::lock_guard lock(mutex_);
  return {entries_.begin(), entries_.end()};
}

void LogRing::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

LogRing& log_ring() {
  static LogRing ring;
  return ring;
}

void log_sink(std::string_view line) {
  try {
    if (auto entry = parse_log_line(line)) log_ring().push(std::move(*entry));
  } catch (...) {
    // Out of memory: the line is lost, the caller goes on.
  }
  debug_log_file().write_line(line);
}

}  // namespace tavrin::log_sinks
