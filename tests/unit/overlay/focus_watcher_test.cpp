#include "overlay/focus_watcher.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavrin::overlay {
namespace {

struct Watched {
  bool setting_on = true;
  platform::ForegroundClass front = platform::ForegroundClass::Game;
  std::atomic<bool> over_game{true};
  overlay::OverlayControl control;
  bool overlay_exists = true;
  std::vector<bool> applied;
  int probes = 0;

  FocusWatcher watcher() {
    return FocusWatcher({[this] { return setting_on; },
                         [this] {
                           ++probes;
                           return front;
                         },
                         &over_game, &control, [this] { return overlay_exists; },
                         [this](bool concealed) { applied.push_back(concealed); }});
  }
};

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

  w.overlay_exists = false;
  w.front = platform::ForegroundClass::Other;
  watcher.tick();
  EXPECT_EQ(w.control.conceal_state(), overlay::ConcealState::Undetermined);
  EXPECT_EQ(w.applied.size(), 2u);
  w.overlay_exists = true;
  watcher.tick();
  EXPECT_EQ(w.applied.back(), true);
}

}  // namespace
}  // namespace tavrin::overlay
