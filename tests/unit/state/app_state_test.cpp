/*
 * Checks the shared application state: what it holds at the start, that setters replace a value as
 * a whole, and that a thread reading the settings while another writes them gets one consistent
 * value. The race test derives several fields from a single number, so a torn read shows as fields
 * that disagree.
 */
#include "state/app_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tavrin {
namespace {

TEST(AppState, StartsWithTheGivenValuesAndEmptyCaptureState) {
  auto settings = default_settings();
  settings.behaviour.ding_volume = 12;
  AppState state(settings, default_keybinds());
  EXPECT_EQ(state.settings(), settings);
  EXPECT_EQ(state.keybinds(), default_keybinds());
  EXPECT_TRUE(state.candidates().empty());
  EXPECT_TRUE(state.roster().empty());
  EXPECT_FALSE(state.chosen_candidate().has_value());
  // peek() looks without building, so a null result shows that no service was created along with
  // the state.
  EXPECT_EQ(state.ocr_engine.peek(), nullptr);
  EXPECT_EQ(state.lookup.peek(), nullptr);
}

TEST(AppState, WritersReplaceWholeValues) {
  AppState state(default_settings(), default_keybinds());
  state.set_roster({"PlayerOne", "PlayerTwo"});
  state.set_roster({"Solo"});
  EXPECT_EQ(state.roster(), std::vector<std::string>{"Solo"});

  Candidate picked;
  picked.username = "PlayerOne";
  Candidate other;
  other.username = "Other";
  state.set_candidates({picked, other});
  state.set_chosen_candidate(picked);
  EXPECT_EQ(state.candidates().size(), 2u);
  EXPECT_EQ(state.chosen_candidate(), picked);
  state.set_chosen_candidate(std::nullopt);
  EXPECT_FALSE(state.chosen_candidate().has_value());
}

// A reader racing a writer sees the settings before or after, never a mix: every
// written value keeps dismissAfterMs and dingVolume and the alert count in step.
TEST(AppState, ReadersNeverSeeAMixOfTwoSettings) {
  AppState state(default_settings(), default_keybinds());
  // Derives three fields from n: 130 gives 1630 ms, volume 30 and 5 alerts. The remainders keep
  // the volume within its byte and make the alert list change length, so a torn copy of the list
  // would show too.
  auto make = [](int n) {
    Settings s = default_settings();
    s.behaviour.dismiss_after_ms = 1500 + n;
    s.behaviour.ding_volume = static_cast<std::uint8_t>(n % 100);
    s.behaviour.alerts.resize(n % 25);
    return s;
  };
  // Written before the reader starts, because the default settings need not follow the rule that
  // the reader checks.
  state.set_settings(make(0));
  std::atomic<bool> done{false};
  std::atomic<int> mixed{0};
  std::thread reader([&] {
    while (!done) {
      const auto s = state.settings();
      // Recovers n from one field and tests the other two against it: 1630 gives 130, which calls
      // for volume 30 and 5 alerts.
      const int n = static_cast<int>(s.behaviour.dismiss_after_ms - 1500);
      if (s.behaviour.ding_volume != n % 100 || s.behaviour.alerts.size() != static_cast<std::size_t>(n % 25)) ++mixed;
    }
  });
  for (int n = 1; n < 20000; ++n) state.set_settings(make(n));
  done = true;
  reader.join();
  EXPECT_EQ(mixed.load(), 0);
  EXPECT_EQ(state.settings(), make(19999));
}

}  // namespace
}  // namespace tavrin
