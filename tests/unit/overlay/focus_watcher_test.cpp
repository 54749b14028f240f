/*
 * Checks when FocusWatcher conceals the overlay and when it leaves it alone. Watched supplies the
 * inputs the watcher reads and records each conceal value it applies, next to the OverlayControl
 * state both sides share. The first four tests call tick() by hand, so each step has one exact
 * outcome; the last runs the loop on its own thread and compares counters instead of the recorded
 * list.
 */
#include "overlay/focus_watcher.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tavrin::overlay {
namespace {

// The watcher holds pointers to these members and callbacks that capture this, so a Watched must
// stay in place and outlive its watcher.
struct Watched {
  std::atomic<bool> setting_on{true};
  platform::ForegroundClass front = platform::ForegroundClass::Game;
  std::atomic<bool> over_game{true};
  overlay::OverlayControl control;
  bool overlay_exists = true;
  std::vector<bool> applied;
  // Counts the same events as applied, but can be read while the watcher's thread is still
  // appending to the vector.
  std::atomic<int> applications{0};
  std::atomic<int> probes{0};
  OverlayVisibility visibility;

  FocusWatcher watcher() {
    return FocusWatcher({[this] { return setting_on.load(); },
                         [this] {
                           ++probes;
                           return front;
                         },
                         &over_game, &control, [this] { return overlay_exists; },
                         [this](bool concealed) {
                           applied.push_back(concealed);
                           ++applications;
                         },
                         &visibility, std::chrono::milliseconds(5)});
  }
};

bool eventually(const std::function<bool()>& condition) {
  // Up to 1000 sleeps of 5 ms, so a condition that stays false gives up after about five seconds
  // instead of hanging the run.
  for (int i = 0; i < 1000 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return condition();
}

TEST(FocusWatcher, ConcealsWhileAnotherApplicationIsInFront) {
  Watched w;
  FocusWatcher watcher = w.watcher();
  watcher.tick();  // undetermined at start: applied at once
  EXPECT_EQ(w.applied, (std::vector<bool>{false}));
  w.front = platform::ForegroundClass::Other;
  watcher.tick();
  EXPECT_EQ(w.applied, (std::vector<bool>{false, true}));
  EXPECT_TRUE(w.control.concealed());
  watcher.tick();  // unchanged: nothing sent
  EXPECT_EQ(w.applied.size(), 2u);
  w.front = platform::ForegroundClass::Own;
  watcher.tick();
  EXPECT_EQ(w.applied.back(), false);
  w.front = platform::ForegroundClass::Undetermined;
  w.over_game = true;
  watcher.tick();  // skipped: the state stays
  EXPECT_EQ(w.applied.size(), 3u);
  EXPECT_EQ(w.control.conceal_state(), overlay::ConcealState::NotConcealed);
}

TEST(FocusWatcher, NeverConcealsACaptureStartedElsewhere) {
  Watched w;
  // With this flag off, another application in front doesn't conceal. Five ticks also stay below
  // the tenth-tick resend, which leaves the first application as the only one.
  w.over_game = false;
  w.front = platform::ForegroundClass::Other;
  FocusWatcher watcher = w.watcher();
  for (int i = 0; i < 5; ++i) watcher.tick();
  EXPECT_EQ(w.applied, (std::vector<bool>{false}));
}

TEST(FocusWatcher, ResendsEveryTenthTickAndSkipsTheProbeWhenOff) {
  Watched w;
  w.setting_on = false;
  FocusWatcher watcher = w.watcher();
  for (int i = 0; i < 20; ++i) watcher.tick();
  EXPECT_EQ(w.applied, (std::vector<bool>{false, false, false}));  // ticks 1, 10 and 20
  EXPECT_EQ(w.probes, 0);
}

TEST(FocusWatcher, ACapturePressOrAMissingOverlayMakesItApplyAgain) {
  Watched w;
  FocusWatcher watcher = w.watcher();
  watcher.tick();
  w.control.exchange_conceal_state(overlay::ConcealState::Undetermined);  // what the trigger does
  EXPECT_FALSE(w.control.concealed());
  watcher.tick();
  EXPECT_EQ(w.applied.size(), 2u);

  // A tick without an overlay applies nothing and puts the state back to undetermined, so the
  // first tick after the overlay returns applies again.
  w.overlay_exists = false;
  w.front = platform::ForegroundClass::Other;
  watcher.tick();
  EXPECT_EQ(w.control.conceal_state(), overlay::ConcealState::Undetermined);
  EXPECT_EQ(w.applied.size(), 2u);
  w.overlay_exists = true;
  watcher.tick();
  EXPECT_EQ(w.applied.back(), true);
}

// In the tray the overlay is hidden for hours: no probe, no conceal sent to its page, no
// wake-up of the main thread, until a capture shows it again.
TEST(FocusWatcher, SleepsWhileTheOverlayIsHidden) {
  Watched w;
  w.setting_on = false;  // the 10th-tick resend would reach a hidden overlay
  FocusWatcher watcher = w.watcher();
  // Declared after w and watcher, so it is stopped and joined before either of them is destroyed.
  std::jthread running([&watcher](std::stop_token stop) { watcher.run(stop); });
  std::this_thread::sleep_for(std::chrono::milliseconds(150));  // 30 periods
  EXPECT_EQ(watcher.ticks(), 0u);
  EXPECT_EQ(w.applications.load(), 0);

  w.visibility.set_shown(true);
  EXPECT_TRUE(eventually([&] { return w.applications.load() >= 2; }));  // ticks 1 and 10

  w.visibility.set_shown(false);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a tick under way ends
  const int sent = w.applications.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(w.applications.load(), sent);

  // With the setting off no probe would run anyway, so it has to be on for the unchanged probe
  // count to prove that the watcher sleeps.
  w.setting_on = true;
  const int probed = w.probes.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(w.probes.load(), probed);
}

}  // namespace
}  // namespace tavrin::overlay
