#include "overlay/focus_watcher.h"

#include <gtest/gtest.h>

#include <vector>

#include "focus/foreground_class.h"

namespace tavrin::focus {
namespace {

using overlay::FocusWatcher;

TEST(ForegroundClassification, GameOwnAndOther) {
  constexpr std::uint32_t own = 4242;
  struct Case {
    const char* what;
    platform::ForegroundWindow window;
    bool main_focused;
    platform::ForegroundClass expected;
  } cases[] = {
      {"game client through a compatibility layer",
       {77, "C:\\Program Files\\Roblox\\RobloxPlayerBeta.exe", "robloxplayerbeta.exe"},
       false,
       platform::ForegroundClass::Game},
      {"native path", {77, "/opt/roblox/RobloxPlayerBeta", "RobloxPlayerBeta"}, false, platform::ForegroundClass::Game},
      {"studio", {77, "C:\\Roblox\\RobloxStudioBeta.exe", "Roblox Studio"}, false, platform::ForegroundClass::Other},
      {"name only", {77, "/usr/bin/launcher", "Roblox Player"}, false, platform::ForegroundClass::Game},
      {"name with studio", {77, "/usr/bin/launcher", "roblox studio"}, false, platform::ForegroundClass::Other},
      {"a browser", {77, "/usr/lib/firefox/firefox", "Navigator"}, false, platform::ForegroundClass::Other},
      {"the client in its flatpak", {77, "/app/bin/sober", "sober"}, false, platform::ForegroundClass::Game},
      {"the flatpak's application id",
       {77, "/usr/bin/bwrap", "org.vinegarhq.Sober"},
       false,
       platform::ForegroundClass::Game},
      {"a name that only begins like it", {77, "/usr/bin/soberly", "Soberly"}, false, platform::ForegroundClass::Other},
      {"own overlay or panel", {own, "/usr/bin/tavrin", "tavrin"}, false, platform::ForegroundClass::Own},
      {"own main window in front", {own, "/usr/bin/tavrin", "tavrin"}, true, platform::ForegroundClass::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(classify_foreground(c.window, own, c.main_focused), c.expected) << c.what;
  EXPECT_EQ(file_stem("C:\\a\\b.c.exe"), "b.c");
  EXPECT_EQ(file_stem("/usr/bin/.hidden"), ".hidden");
}

struct FailingQuery final : platform::ForegroundWindowQuery {
  Result<platform::ForegroundWindow> foreground() override { return fail(AppError::runtime("no window in front")); }
};

TEST(ForegroundProbe, AFailedQueryIsUndetermined) {
  FailingQuery query;
  EXPECT_EQ(foreground_probe(query, 1, [] { return false; }), platform::ForegroundClass::Undetermined);
}

struct FixedQuery final : platform::ForegroundWindowQuery {
  platform::ForegroundWindow window;
  Result<platform::ForegroundWindow> foreground() override { return window; }
};

TEST(ForegroundProbe, AsksWhetherTheMainWindowHasTheFocusOnlyForItsOwnWindows) {
  constexpr std::uint32_t own = 4242;
  struct Case {
    const char* what;
    platform::ForegroundWindow window;
    bool main_focused;
    platform::ForegroundClass expected;
    int questions;
  } cases[] = {
      {"the game", {77, "/opt/roblox/RobloxPlayerBeta", "RobloxPlayerBeta"}, true, platform::ForegroundClass::Game, 0},
      {"a browser", {77, "/usr/lib/firefox/firefox", "Navigator"}, true, platform::ForegroundClass::Other, 0},
      {"own overlay or panel", {own, "/usr/bin/tavrin", "tavrin"}, false, platform::ForegroundClass::Own, 1},
      {"own main window", {own, "/usr/bin/tavrin", "tavrin"}, true, platform::ForegroundClass::Other, 1},
  };
  for (const auto& c : cases) {
    FixedQuery query;
    query.window = c.window;
    int questions = 0;
    const platform::ForegroundClass found = foreground_probe(query, own, [&] {
      ++questions;
      return c.main_focused;
    });
    EXPECT_EQ(found, c.expected) << c.what;
    EXPECT_EQ(questions, c.questions) << c.what;
  }
}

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
}  // namespace tavrin::focus
