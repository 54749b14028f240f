#pragma once

#include <atomic>
#include <cstdint>

namespace tavrin::pipeline {

// Process-wide facts of the latest accepted capture press.
struct CaptureFlags {
  // Advanced by every accepted press; the first ticket is 1. A job whose ticket is no
  // longer the current value is stale.
  std::atomic<std::uint64_t> ticket{0};
  // The game was in front when the latest capture started (read by the focus watcher).
  std::atomic<bool> over_game{false};
};

}  // namespace tavrin::pipeline
