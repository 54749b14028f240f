#pragma once
// Keeps a held or hammered shortcut from flooding the pipeline: at most 8 presses in
// any 20 seconds, and none within 0.7 seconds of the previous accepted one.

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>

#include "cache/monotonic_clock.h"

namespace tavrin::pipeline {

class RepeatGuard {
 public:
  static constexpr std::chrono::seconds window{20};
  static constexpr std::size_t max_presses = 8;
  static constexpr std::chrono::milliseconds min_gap{700};

  explicit RepeatGuard(cache::MonotonicClock clock = cache::system_monotonic_clock()) : clock_(std::move(clock)) {}

  // Accepts and remembers the press, or refuses it (a refused press is not remembered).
  bool try_accept();

 private:
  cache::MonotonicClock clock_;
  std::mutex mutex_;
  std::deque<cache::Instant> accepted_;
};

}  // namespace tavrin::pipeline
