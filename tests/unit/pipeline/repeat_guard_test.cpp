/*
 * Checks when RepeatGuard accepts a press, using a clock that moves only when told to, so no test
 * waits. Each test hands expect_presses a table of times and expected answers, and it builds a
 * fresh guard for that table.
 */
#include "pipeline/repeat_guard.h"

#include <gtest/gtest.h>

#include "support/manual_clock.h"

namespace tavrin::pipeline {
namespace {

using namespace std::chrono_literals;

struct Press {
  std::chrono::milliseconds at;
  bool accepted;
};

// Presses at given times since the start, each with the expected answer.
void expect_presses(const std::vector<Press>& presses) {
  testing::ManualClock clock;
  RepeatGuard guard(clock.as_clock());
  std::chrono::milliseconds now{0};
  for (const Press& press : presses) {
    // The table holds times since the start but the clock takes steps: from 700 to 1400 ms it
    // advances by 700. List the times in rising order.
    clock.advance(press.at - now);
    now = press.at;
    EXPECT_EQ(guard.try_accept(), press.accepted) << "press at " << press.at.count() << " ms";
  }
}

TEST(RepeatGuard, EightPressesInTwentySecondsThenTheOldestDropsAtExactlyTwenty) {
  // The press at 5600 ms keeps the 700 ms gap, so its refusal comes from the eight already
  // accepted.
  expect_presses({{0ms, true},
                  {700ms, true},
                  {1400ms, true},
                  {2100ms, true},
                  {2800ms, true},
                  {3500ms, true},
                  {4200ms, true},
                  {4900ms, true},
                  {5600ms, false},
                  {19999ms, false},
                  {20000ms, true},
                  {20700ms, true},
                  {20701ms, false}});
}

TEST(RepeatGuard, MinimumGapIsSevenHundredMillisecondsInclusive) {
  expect_presses({{0ms, true}, {690ms, false}, {700ms, true}, {1399ms, false}, {1400ms, true}});
}

TEST(RepeatGuard, RefusedPressesAreNotRemembered) {
  expect_presses({{0ms, true}, {100ms, false}, {200ms, false}, {300ms, false}, {600ms, false}, {700ms, true}});
}

}  // namespace
}  // namespace tavrin::pipeline
