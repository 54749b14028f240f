#pragma once
// The system probe: whether the screen can be read and whether the game client runs.
// Both are tests that cost something (a capture of a display, a walk over every
// process), so each answer is kept for a while: screen access 120 s when granted and
// 3 s when refused, the game 4 s. Each test runs at most once per lifetime of its
// answer, however many callers come at once: a caller that finds the answer missing
// waits for the test already running and takes its answer instead of testing again.

#include <chrono>
#include <mutex>
#include <string_view>

#include "cache/monotonic_clock.h"
#include "platform/process_list.h"
#include "platform/screen_source.h"
#include "system/cached_answer.h"

namespace tavrin::system {

inline constexpr std::chrono::seconds screen_access_granted_lifetime{120};
inline constexpr std::chrono::seconds screen_access_refused_lifetime{3};
inline constexpr std::chrono::seconds game_running_lifetime{4};

// A process name of the game client, compared lowercased as a prefix; "roblox" makes
// every process whose name begins with it count, the studio included. Sober's names
// count too.
bool is_game_client_process(std::string_view name);

class Probe {
 public:
  Probe(const platform::ScreenSource& screen, platform::ProcessList& processes,
        cache::MonotonicClock clock = cache::system_monotonic_clock())
      : screen_(screen), processes_(processes), clock_(std::move(clock)) {}
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  // Captures the whole first display unless an answer is kept.
  bool screen_access();
  // Walks the processes unless an answer is kept.
  bool game_running();
  // After a failed capture: the next snapshot tests again.
  void discard_screen_access() { screen_access_.clear(); }

 private:
  bool test_screen_access() const;
  bool walk_processes();

  const platform::ScreenSource& screen_;
  platform::ProcessList& processes_;
  cache::MonotonicClock clock_;
  CachedAnswer screen_access_;
  CachedAnswer game_running_;
};

}  // namespace tavrin::system
