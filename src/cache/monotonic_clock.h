#pragma once

#include <chrono>
#include <functional>

namespace tavrin::cache {

using Instant = std::chrono::steady_clock::time_point;
using Lifetime = std::chrono::steady_clock::duration;

// Where a cache reads "now"; tests hand in a clock they move by hand.
using MonotonicClock = std::function<Instant()>;

inline MonotonicClock system_monotonic_clock() {
  return [] { return std::chrono::steady_clock::now(); };
}

}  // namespace tavrin::cache
