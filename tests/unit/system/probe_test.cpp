/*
 * Checks the probe that answers whether the game is running and whether the screen can be read,
 * and the JSON snapshot for the settings page. The probe keeps answers for a time, so the tests
 * move a manual clock and count how often the costly test behind an answer really runs. Callers
 * that arrive together must share one such test. The snapshot is compared as text because the
 * order of its keys matters.
 */
#include "system/probe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/fake/fake_screen_source.h"
#include "support/manual_clock.h"
#include "system/snapshot.h"

namespace tavrin::system {
namespace {

using namespace std::chrono_literals;

struct FakeProcesses final : platform::ProcessList {
  // One inner list per process, holding the names that process is known by.
  std::vector<std::vector<std::string>> table;
  // Tells a kept answer, which leaves the count alone, from a fresh one.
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
  // Case is ignored, and any name that begins with "roblox" matches, including the cut form
  // "robloxplayerbet". The two Sober names must match in full, so "soberano" and
  // "org.vinegarhq.Sober.Locale" are refused below, as are "myroblox", which has the word in the
  // wrong place, and "Robl", which is too short.
  for (const char* name :
       {"RobloxPlayerBeta.exe", "robloxplayerbet", "RobloxStudioBeta.exe", "ROBLOX", "sober", "org.vinegarhq.Sober"}) {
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
  // The game starts after a "no" was stored at time 0. At 3999 ms that answer still stands and the
  // list has been walked once; at 4000 ms it has expired and a second walk finds the game.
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
  // The refusal from time 0 outlives the new display: it still holds at 2 s and is gone at 3 s,
  // when a new test succeeds.
  screen.add_display(display(1, 0, true));
  clock.advance(2s);
  EXPECT_FALSE(probe.screen_access());
  clock.advance(1s);
  EXPECT_TRUE(probe.screen_access());
  // The access test captures the whole area of the display, not a small sample.
  ASSERT_TRUE(screen.last_capture);
  EXPECT_EQ(screen.last_capture->second, (Rect{0, 0, 1920, 1080}));

  // A capture would fail from here on, yet the answer granted at 3 s still holds 119 s later.
  // Discarding it forces a new test, which meets the error.
  screen.capture_error = "denied";
  clock.advance(119s);
  EXPECT_TRUE(probe.screen_access());
  probe.discard_screen_access();  // a capture failed
  EXPECT_FALSE(probe.screen_access());
}

// Holds each test open until every caller has come in (or a second has passed), so that
// callers that would test again do so while the first test still runs.
class SlowTests {
 public:
  explicit SlowTests(int callers) : callers_(callers) {}
  void caller_arrives() {
    std::lock_guard lock(mutex_);
    ++arrived_;
    all_arrived_.notify_all();
  }
  // The run is counted before the wait, so a second test that overlaps the first is still seen.
  // The one-second limit keeps the test from hanging if a caller never arrives.
  void run_one() {
    ++runs_;
    std::unique_lock lock(mutex_);
    all_arrived_.wait_for(lock, std::chrono::seconds(1), [&] { return arrived_ == callers_; });
    lock.unlock();
    std::this_thread::sleep_for(50ms);  // the late arrivals reach the probe meanwhile
  }
  int runs() const { return runs_; }

 private:
  const int callers_;
  std::mutex mutex_;
  std::condition_variable all_arrived_;
  int arrived_ = 0;
  // Atomic because runs() and run_one() touch it without taking the mutex.
  std::atomic<int> runs_{0};
};

struct SlowScreen final : platform::ScreenSource {
  SlowTests& tests;
  explicit SlowScreen(SlowTests& slow) : tests(slow) {}
  Result<std::vector<Result<DisplayInfo>>> displays() const override {
    return std::vector<Result<DisplayInfo>>{display(1, 0, true)};
  }
  Result<RgbaImage> capture(const DisplayInfo&, const Rect& area) const override {
    tests.run_one();
    // The image has the requested size but no pixels, and the probe still counts the capture as
    // granted access.
    return RgbaImage{area.width, area.height, {}};
  }
};

struct SlowProcesses final : platform::ProcessList {
  SlowTests& tests;
  explicit SlowProcesses(SlowTests& slow) : tests(slow) {}
  Result<std::vector<std::vector<std::string>>> process_names() override {
    tests.run_one();
    return std::vector<std::vector<std::string>>{{"RobloxPlayerBeta"}};
  }
};

// A burst of snapshots that all find an answer missing: one test, whose answer every
// caller gets, instead of one test per caller queued behind each other.
TEST(Probe, CallersArrivingTogetherShareOneTest) {
  struct Case {
    const char* answer;
    std::function<bool(Probe&)> ask;
    bool screen_is_slow;
  };
  const Case cases[] = {
      {"screen access", [](Probe& probe) { return probe.screen_access(); }, true},
      {"game running", [](Probe& probe) { return probe.game_running(); }, false},
  };
  constexpr int callers = 16;
  for (const auto& c : cases) {
    SlowTests slow(callers);
    SlowScreen slow_screen(slow);
    SlowProcesses slow_processes(slow);
    platform::fake::FakeScreenSource quick_screen;
    FakeProcesses quick_processes;
    // Only the source behind the question being asked is slow; the other is a quick fake that this
    // question does not wait on.
    const platform::ScreenSource& screen =
        c.screen_is_slow ? static_cast<const platform::ScreenSource&>(slow_screen) : quick_screen;
    platform::ProcessList& processes =
        c.screen_is_slow ? static_cast<platform::ProcessList&>(quick_processes) : slow_processes;
    // Never moved during the burst, so no answer can expire and cause a second test.
    testing::ManualClock clock;
    Probe probe(screen, processes, clock.as_clock());
    std::atomic<int> yes{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < callers; ++i) {
      threads.emplace_back([&] {
        // Arrival must be reported before asking. One of these threads ends up running the slow
        // test, which waits for all 16 arrivals; the other way round it would wait out its full
        // second.
        slow.caller_arrives();
        if (c.ask(probe)) ++yes;
      });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(slow.runs(), 1) << c.answer;
    // All 16 must get "yes": a single run alone would not show that the callers who waited
    // received its answer.
    EXPECT_EQ(yes.load(), callers) << c.answer;
  }
}

TEST(Snapshot, KeysInOrderAndAllDisplaysOrNone) {
  platform::fake::FakeScreenSource screen;
  screen.add_display(display(1, 0, true));
  screen.add_display(display(2, 1920, false));
  Snapshot snapshot;
  snapshot.settings = nlohmann::ordered_json::object();
  snapshot.keybinds = nlohmann::ordered_json::object();
  snapshot.displays = all_displays_or_none(screen);
  snapshot.ocr_engine_ready = true;
  snapshot.version = "1.0.2";
  snapshot.keybind_platform = Platform::Windows;
  EXPECT_EQ(
      snapshot_json(snapshot).dump(),
      R"({"settings":{},"keybinds":{},"displays":[{"id":1,"bounds":{"x":0,"y":0,"width":1920,"height":1080},)"
      R"("scaleFactor":1.0,"isPrimary":true},{"id":2,"bounds":{"x":1920,"y":0,"width":1920,"height":1080},)"
      R"("scaleFactor":1.0,"isPrimary":false}],"recognizerReady":true,"screenAccess":false,"robloxRunning":false,)"
      R"("presence":{"status":"off","detail":null},"version":"1.0.2","keybindPlatform":"windows"})");
  // One display that cannot be read empties the whole list, although the two before it are fine.
  screen.screens.push_back({fail(AppError::capture("gone")), {}});
  EXPECT_TRUE(all_displays_or_none(screen).empty());
}

}  // namespace
}  // namespace tavrin::system
