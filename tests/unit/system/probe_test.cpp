#include "system/probe.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_screen_source.h"
#include "support/manual_clock.h"
#include "system/snapshot.h"

namespace tavrin::system {
namespace {

using namespace std::chrono_literals;

struct FakeProcesses final : platform::ProcessList {
  std::vector<std::vector<std::string>> table;
  int walks = 0;
  Result<std::vector<std::vector<std::string>>> process_names() override {
    ++walks;
    return table;
  }
};

DisplayInfo display(std::uint32_t id, std::int32_t x, bool primary) {
  return {id, Rect{x, 0, 1920, 1080}, 1.0f, primary};
}

TEST(GameClientProcess, PrefixRuleIncludesTheStudio) {
  for (const char* name : {"RobloxPlayerBeta.exe", "robloxplayerbet", "RobloxStudioBeta.exe", "ROBLOX", "sober",
                           "org.vinegarhq.Sober"}) {
    EXPECT_TRUE(is_game_client_process(name)) << name;
  }
  for (const char* name : {"firefox", "myroblox", "Robl", "soberano", "sobe", "org.vinegarhq.Sober.Locale"}) {
    EXPECT_FALSE(is_game_client_process(name)) << name;
  }
}

TEST(Probe, GameAnswerIsKeptForFourSeconds) {
  testing::ManualClock clock;
  platform::fake::FakeScreenSource screen;
  FakeProcesses processes;
  processes.table = {{"bash"}, {"sleep"}};
  Probe probe(screen, processes, clock.as_clock());
  EXPECT_FALSE(probe.game_running());
  processes.table.push_back({"RobloxPlayerBet", "RobloxPlayerBeta.exe"});
  clock.advance(3999ms);
  EXPECT_FALSE(probe.game_running());
  EXPECT_EQ(processes.walks, 1);
  clock.advance(1ms);  // exactly at the expiry the answer is gone
  EXPECT_TRUE(probe.game_running());
  EXPECT_EQ(processes.walks, 2);
}

TEST(Probe, ScreenAccessKeptLongWhenGrantedShortWhenRefused) {
  testing::ManualClock clock;
  platform::fake::FakeScreenSource screen;
  FakeProcesses processes;
  Probe probe(screen, processes, clock.as_clock());
  EXPECT_FALSE(probe.screen_access());  // no display
  screen.add_display(display(1, 0, true));
  clock.advance(2s);
  EXPECT_FALSE(probe.screen_access());
  clock.advance(1s);
  EXPECT_TRUE(probe.screen_access());
  ASSERT_TRUE(screen.last_capture);
  EXPECT_EQ(screen.last_capture->second, (Rect{0, 0, 1920, 1080}));

  screen.capture_error = "denied";
  clock.advance(119s);
  EXPECT_TRUE(probe.screen_access());
  probe.discard_screen_access();  // a capture failed
  EXPECT_FALSE(probe.screen_access());
}

TEST(Snapshot, KeysInOrderAndAllDisplaysOrNone) {
  platform::fake::FakeScreenSource screen;
  screen.add_display(display(1, 0, true));
  screen.add_display(display(2, 1920, false));
  Snapshot snapshot;
  snapshot.settings = nlohmann::ordered_json::object();
  snapshot.keybinds = nlohmann::ordered_json::object();
  snapshot.displays = all_displays_or_none(screen);
  snapshot.recognizer_ready = true;
  snapshot.version = "1.0.2";
  snapshot.keybind_platform = Platform::Windows;
  EXPECT_EQ(snapshot_json(snapshot).dump(),
            R"({"settings":{},"keybinds":{},"displays":[{"id":1,"bounds":{"x":0,"y":0,"width":1920,"height":1080},)"
            R"("scaleFactor":1.0,"isPrimary":true},{"id":2,"bounds":{"x":1920,"y":0,"width":1920,"height":1080},)"
            R"("scaleFactor":1.0,"isPrimary":false}],"recognizerReady":true,"screenAccess":false,"robloxRunning":false,)"
            R"("presence":{"status":"off","detail":null},"version":"1.0.2","keybindPlatform":"windows"})");
  screen.screens.push_back({fail(AppError::capture("gone")), {}});
  EXPECT_TRUE(all_displays_or_none(screen).empty());
}

}  // namespace
}  // namespace tavrin::system
