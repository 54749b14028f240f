#pragma once

#include <atomic>
#include <chrono>

#include "cache/monotonic_clock.h"

namespace tavrin::testing {

// A monotonic clock that moves only when told to.
class ManualClock {
 public:
  cache::Instant now() const { return cache::Instant(std::chrono::nanoseconds(ticks_.load())); }
  void advance(std::chrono::nanoseconds by) { ticks_ += by.count(); }
  cache::MonotonicClock as_clock() const {
    return [this] { return now(); };
  }

 private:
  std::atomic<std::int64_t> ticks_{std::chrono::nanoseconds(std::chrono::hours(1)).count()};
};

}  // namespace tavrin::testing
