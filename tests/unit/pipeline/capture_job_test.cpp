/*
 * Follows a username capture from the key press to what the user sees, stores and copies.
 * request_capture decides whether a press counts, draws a ticket and queues the job on the pool;
 * capture_job opens the overlay, sends its stages, runs the recognition pass and publishes. The
 * ticket in the context's flags is the state they share: a job whose ticket is no longer the
 * latest publishes nothing. Tests run the job directly on their own thread, or go through the
 * press and shut the pool down before they check anything.
 */
#include "pipeline/capture_job.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>

#include "pipeline/capture_trigger.h"
#include "platform/fake/recording_event_emitter.h"
#include "support/fake_capture_desktop.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "support/scripted_recognition.h"
#include "support/temp_dir.h"

namespace tavrin::pipeline {
namespace {

using namespace std::chrono_literals;
using testing::FakeCaptureDesktop;
using testing::ScriptedRecognition;

Candidate candidate(std::string name, float score = 0.5f) {
  Candidate c;
  // The copy has to come before the move on the next line, which empties name.
  c.username = name;
  c.raw = std::move(name);
  c.score = score;
  return c;
}

CaptureResult result_named(std::string name, std::vector<Candidate> alternates = {}) {
  CaptureResult result;
  result.candidate = candidate(std::move(name), 0.9f);
  result.alternates = std::move(alternates);
  // The log line for a successful read is expected to carry this same number.
  result.elapsed_ms = 137;
  result.region = Rect{662, 390, 300, 100};
  return result;
}

// A trigger and job wired to a fake shell, a real pool, a history in a fresh folder and a
// scripted recognition pass.
struct CaptureFixture : ::testing::Test {
  // Order matters from here down: folders is built from data, history from folders and events, and
  // context from nearly all of them, so each must be declared after what it uses.
  FakeCaptureDesktop shell;
  AppState state{default_settings(), default_keybinds()};
  runtime::BlockingPool pool;
  testing::ManualClock clock;
  testing::TempDir data;
  platform::FixedFolders folders{data.path() / "roaming", data.path() / "local"};
  platform::fake::RecordingEventEmitter events;
  History history{folders, events};
  // Stands for the recognition pass. A test replaces it after the fixture is built, which works
  // because recognition looks it up through this at each call.
  std::function<Result<CaptureResult>(std::int32_t, std::int32_t)> pass = [](std::int32_t, std::int32_t) {
    return Result<CaptureResult>(result_named("PlayerOne"));
  };
  ScriptedRecognition recognition{[this](std::int32_t x, std::int32_t y) { return pass(x, y); }};
  std::shared_ptr<CaptureContext> context =
      std::make_shared<CaptureContext>(state, shell.desktop(), pool, recognition, history, clock.as_clock());

  void change_settings(const std::function<void(BehaviourSettings&)>& edit) {
    Settings settings = state.settings();
    edit(settings.behaviour);
    state.set_settings(settings);
  }
  // Runs one job on this thread.
  void run_job(CaptureRequest request = {812, 440, 1}) {
    // The job compares its own ticket with this one, so without the assignment it would count as
    // overtaken and publish nothing.
    context->flags.ticket = request.ticket;
    capture_job(*context, request);
  }
  void press_and_wait() {
    request_capture(context);
    // The shutdown lets the queued job finish, so the checks that follow don't race with it. It
    // also ends the pool's use, so press only once through this helper.
    pool.shutdown();
  }
  // Turns the states sent to the overlay into short strings, so that a test can compare a whole
  // sequence at once. A state type added later needs a branch of its own, as nothing is returned
  // after the last one.
  std::vector<std::string> stages() {
    std::vector<std::string> names;
    for (const auto& state : shell.states()) {
      names.push_back(std::visit(
          [](const auto& s) -> std::string {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, OverlayCapturing>) return "capturing";
            if constexpr (std::is_same_v<S, OverlayAnalyzing>) return "analyzing";
            if constexpr (std::is_same_v<S, OverlayDone>) return "done " + s.result.candidate.username;
            if constexpr (std::is_same_v<S, OverlayError>) return "error " + s.message;
          },
          state));
    }
    return names;
  }
};

TEST_F(CaptureFixture, CaptureTurnedOffChangesNothing) {
  // Captures at the lowest level, so that even a trace line from a refused press would fail the
  // test.
  testing::LogCapture log(diagnostics::Level::Trace);
  change_settings([](auto& b) { b.capture_enabled = false; });
  press_and_wait();
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(context->flags.ticket.load(), 0u);
  EXPECT_TRUE(shell.states().empty());
  // An accepted press stores 2 here, so 0 shows that the press was turned away before it touched
  // the overlay's state.
  EXPECT_EQ(shell.conceal_state.load(), 0);
  // The guard is untouched: a press right after, with capture back on, is accepted.
  change_settings([](auto& b) { b.capture_enabled = true; });
  EXPECT_TRUE(context->guard.try_accept());
}

TEST_F(CaptureFixture, AcceptedPressLogsTicketAndRoundedCursorAndResetsConcealState) {
  testing::LogCapture log;
  // Halves round away from zero: -1919.5 becomes -1920, while 400.49 becomes 400. The display in
  // the next line starts at -1920 so that it contains this point.
  shell.cursor = platform::CursorPoint{-1919.5, 400.49};
  shell.displays = {{-1920, 0, 1920, 1080, 1}};
  shell.foreground = platform::ForegroundClass::Game;
  // The pass runs on a pool thread, and the promise carries its coordinates back to the test
  // thread.
  std::promise<std::pair<int, int>> seen;
  pass = [&seen](std::int32_t x, std::int32_t y) {
    seen.set_value({x, y});
    return Result<CaptureResult>(result_named("PlayerOne"));
  };
  press_and_wait();
  EXPECT_EQ(seen.get_future().get(), (std::pair<int, int>{-1920, 400}));
  EXPECT_TRUE(log.contains("username capture started ticket=1 x=-1920 y=400"));
  EXPECT_TRUE(context->flags.over_game.load());
  EXPECT_EQ(shell.conceal_state.load(), 2);
}

TEST_F(CaptureFixture, TicketsRiseByOneAndTheOverGameFlagFollowsTheLatestPress) {
  testing::LogCapture log;
  shell.foreground = platform::ForegroundClass::Game;
  request_capture(context);
  // 700 ms is long enough for the guard to accept the next press; the 100 ms before the third
  // press is not. The refused press draws no ticket and leaves the flag from the second one.
  clock.advance(700ms);
  shell.foreground = platform::ForegroundClass::Own;
  shell.cursor.reset();  // a failed cursor query captures at (0, 0)
  request_capture(context);
  clock.advance(100ms);
  request_capture(context);  // refused: too soon
  pool.shutdown();
  EXPECT_TRUE(log.contains("username capture started ticket=1 x=812 y=440"));
  EXPECT_TRUE(log.contains("username capture started ticket=2 x=0 y=0"));
  EXPECT_FALSE(log.contains("ticket=3"));
  EXPECT_FALSE(context->flags.over_game.load());
}

TEST_F(CaptureFixture, ResultPathInOrder) {
  testing::LogCapture log;
  change_settings([](auto& b) { b.copy_on_detect = true; });
  pass = [](std::int32_t, std::int32_t) {
    // One alternate differs from the chosen name only in case. The log still counts both
    // alternates, but the stored candidates drop it and keep PlayerOne and Other.
    return Result<CaptureResult>(result_named("PlayerOne", {candidate("playerone"), candidate("Other")}));
  };
  run_job();
  EXPECT_EQ(stages(), (std::vector<std::string>{"capturing", "analyzing", "done PlayerOne"}));
  EXPECT_TRUE(log.contains("username capture read a name ticket=1 username=PlayerOne alternates=2 elapsed_ms=137"));
  EXPECT_EQ(state.chosen_candidate()->username, "PlayerOne");
  std::vector<std::string> names;
  for (const auto& c : state.candidates()) names.push_back(c.username);
  EXPECT_EQ(names, (std::vector<std::string>{"PlayerOne", "Other"}));
  EXPECT_EQ(shell.clipboard(), (std::vector<std::string>{"PlayerOne"}));
  ASSERT_EQ(history.entries().size(), 1u);
  EXPECT_EQ(history.entries()[0].username, "PlayerOne");
  // One job advances the overlay's generation once, which makes hide timers armed for an earlier
  // capture stale.
  EXPECT_EQ(shell.generation.load(), 1u);
  EXPECT_EQ(shell.screen_access_discards.load(), 0);
}

TEST_F(CaptureFixture, HistoryAndClipboardFollowTheirSettingsAndABusyClipboardIsIgnored) {
  change_settings([](auto& b) {
    b.keep_history = false;
    b.copy_on_detect = true;
  });
  // The copy is attempted and fails, yet the job still ends with its result on the overlay.
  shell.clipboard_busy = true;
  run_job();
  EXPECT_TRUE(history.entries().empty());
  EXPECT_TRUE(shell.clipboard().empty());
  EXPECT_EQ(stages().back(), "done PlayerOne");
}

TEST_F(CaptureFixture, ErrorPathLogsResetsProbeAndShowsTheUserMessage) {
  testing::LogCapture log;
  pass = [](std::int32_t, std::int32_t) { return Result<CaptureResult>(fail(AppError::no_username())); };
  run_job({812, 440, 7});
  EXPECT_EQ(stages(), (std::vector<std::string>{"capturing", "analyzing", "error No username found near the cursor."}));
  EXPECT_TRUE(log.contains("username capture failed: No username found near the cursor ticket=7"));
  EXPECT_TRUE(log.contains("Couldn't read a username: No username found near the cursor."));
  // A failed pass drops the screen access held so far, so the next capture has to set it up again;
  // a successful one keeps it.
  EXPECT_EQ(shell.screen_access_discards.load(), 1);
  EXPECT_FALSE(state.chosen_candidate());
  EXPECT_TRUE(history.entries().empty());
}

TEST_F(CaptureFixture, OverOwnWindowNothingIsReadOrStored) {
  testing::LogCapture log;
  change_settings([](auto& b) { b.copy_on_detect = true; });
  // The check comes after the analyzing stage and before the pass, so the overlay explains the
  // refusal although nothing was read.
  shell.own_window = true;
  bool read = false;
  pass = [&read](std::int32_t, std::int32_t) {
    read = true;
    return Result<CaptureResult>(result_named("Calls"));
  };
  run_job({812, 440, 3});
  EXPECT_FALSE(read);
  EXPECT_EQ(stages(),
            (std::vector<std::string>{"capturing", "analyzing", "error Tavrin doesn't read its own windows."}));
  EXPECT_TRUE(log.contains("username capture skipped: the cursor is over a Tavrin window ticket=3"));
  EXPECT_TRUE(log.contains("Couldn't read a username: Tavrin doesn't read its own windows."));
  EXPECT_FALSE(state.chosen_candidate());
  EXPECT_TRUE(history.entries().empty());
  EXPECT_TRUE(shell.clipboard().empty());
  // No pass ran, so nothing about the screen access failed and it is kept, unlike after a
  // recognition error.
  EXPECT_EQ(shell.screen_access_discards.load(), 0);
}

// A result stays for the configured time, an error for at most 4000 ms: 6000 gives 6000 and 4000,
// 2500 gives 2500 for both. Zero arms no timer at all.
TEST_F(CaptureFixture, AutoHideDelaysForResultAndError) {
  struct Case {
    std::uint64_t dismiss_ms;
    std::vector<std::chrono::milliseconds> after_result;
    std::vector<std::chrono::milliseconds> after_error;
  };
  for (const Case& c : {Case{6000, {6000ms}, {4000ms}}, Case{2500, {2500ms}, {2500ms}}, Case{0, {}, {}}}) {
    SCOPED_TRACE(c.dismiss_ms);
    change_settings([&](auto& b) { b.dismiss_after_ms = c.dismiss_ms; });
    // A new desktop for each case and outcome, so that its list of timers starts empty; settings,
    // pool and history are shared.
    FakeCaptureDesktop fresh;
    ScriptedRecognition reading(pass);
    CaptureContext local(state, fresh.desktop(), pool, reading, history);
    local.flags.ticket = 1;
    capture_job(local, {812, 440, 1});
    EXPECT_EQ(fresh.auto_hides(), c.after_result);
    FakeCaptureDesktop failing;
    ScriptedRecognition failed_reading(
        [](std::int32_t, std::int32_t) { return Result<CaptureResult>(fail(AppError::capture("x"))); });
    CaptureContext broken(state, failing.desktop(), pool, failed_reading, history);
    broken.flags.ticket = 1;
    capture_job(broken, {812, 440, 1});
    EXPECT_EQ(failing.auto_hides(), c.after_error);
  }
}

TEST_F(CaptureFixture, HiddenOverlayIsSizedAndPlacedTwiceThenShownFocusedAndItsCardEnters) {
  // The window is first placed with the height it asked for and then again with the outer height
  // read back, because the two can differ. Centred on a 1920 wide display, the left edge is (1920
  // - 416) / 2 = 752.
  shell.overlay.outer_height = 112;
  run_job();
  EXPECT_EQ(
      shell.overlay.operations(),
      (std::vector<std::string>{"is_visible", "set_size 416x112", "set_position 752,-8", "outer_position", "outer_size",
                                "set_position 752,-8", "outer_position", "show", "set_focus", "play_entrance"}));
}

// Each operation would otherwise wait for its own turn of the busy main loop.
TEST_F(CaptureFixture, TheOverlayOpensInOneTurnOfTheWindowThread) {
  run_job();
  EXPECT_EQ(shell.window_turns.load(), 1);
  // Without this check a job that never touched the overlay would also pass the next one, with
  // zero operations off the window thread.
  EXPECT_FALSE(shell.overlay.operations().empty());
  EXPECT_EQ(shell.overlay.operations_off_window_thread.load(), 0);
}

TEST_F(CaptureFixture, ScaledDisplayUsesPhysicalPixelsAndTheOuterHeightReadBack) {
  shell.displays = {{0, 0, 1920, 1080, 1}, {1920, 0, 2560, 1440, 1.5}};
  change_settings([](auto& b) { b.overlay_position = OverlayPosition::BottomRight; });
  shell.overlay.outer_height = 200;
  // x = 2500 lies on the second display, which starts at 1920 and has a scale of 1.5. Width and
  // margin grow with it: 416 * 1.5 = 624 and 24 * 1.5 = 36.
  run_job({2500, 300, 1});
  const auto ops = shell.overlay.operations();
  // First placement with 112 * 1.5 = 168, then with the outer height read back.
  EXPECT_EQ(ops[2], "set_position " + std::to_string(1920 + 2560 - 624 - 36) + "," + std::to_string(1440 - 168 - 36));
  // Only the height differs from the first placement: 1440 - 200 - 36 = 1204 instead of 1440 - 168
  // - 36 = 1236.
  EXPECT_EQ(ops[5], "set_position " + std::to_string(1920 + 2560 - 624 - 36) + "," + std::to_string(1440 - 200 - 36));
}

// A visible overlay keeps its size, so its outer size is read before a single placement. The open
// left panel takes 370 to the left of the card: 752 - 370 = 382 keeps the card itself centred.
TEST_F(CaptureFixture, VisibleOverlayWithLeftPanelIsNotResizedAndStandsShiftedLeft) {
  shell.overlay.visible = true;
  shell.overlay.width = 786;
  shell.overlay.height = 112;
  shell.left_panel = true;
  run_job();
  EXPECT_EQ(shell.overlay.operations(),
            (std::vector<std::string>{"is_visible", "outer_size", "set_position 382,-8", "outer_position", "show",
                                      "set_focus", "play_entrance"}));
  EXPECT_TRUE(shell.left_panel.load());
}

// A hidden overlay opens again at its plain width without panels. A flag left set would shift it
// to 382, so the second placement is checked to be at 752.
TEST_F(CaptureFixture, HiddenOverlayClearsTheLeftPanelFlag) {
  shell.left_panel = true;
  run_job();
  EXPECT_FALSE(shell.left_panel.load());
  EXPECT_EQ(shell.overlay.operations()[5], "set_position 752,-8");
}

// The overlay is opened before the first stage is sent. Each case breaks one step of that opening,
// and the job must then log the cause, send no state, read nothing and arm no timer.
TEST_F(CaptureFixture, OverlayThatCannotOpenEndsTheJobBeforeAnyStage) {
  struct Case {
    const char* why;
    std::function<void(FakeCaptureDesktop&)> break_it;
    const char* logged;
  };
  const std::vector<Case> cases{
      {"cursor on no display", [](FakeCaptureDesktop& s) { s.displays.clear(); },
       "capture overlay could not open: no display contains the cursor"},
      {"monitor query", [](FakeCaptureDesktop& s) { s.monitor_query_fails = true; },
       "capture overlay could not open: monitor query failed"},
      {"window", [](FakeCaptureDesktop& s) { s.overlay_creation_fails = true; },
       "capture overlay could not open: overlay window could not be built"},
      {"visibility", [](FakeCaptureDesktop& s) { s.overlay.failing = {"is_visible"}; },
       "capture overlay could not open: is_visible failed"},
      {"size", [](FakeCaptureDesktop& s) { s.overlay.failing = {"set_size"}; },
       "capture overlay could not open: set_size failed"},
      {"position", [](FakeCaptureDesktop& s) { s.overlay.failing = {"set_position"}; },
       "capture overlay could not open: set_position failed"},
      {"show", [](FakeCaptureDesktop& s) { s.overlay.failing = {"show"}; },
       "capture overlay could not open: show failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    testing::LogCapture log;
    FakeCaptureDesktop broken;
    c.break_it(broken);
    bool read = false;
    ScriptedRecognition reading([&read](std::int32_t, std::int32_t) {
      read = true;
      return Result<CaptureResult>(result_named("x"));
    });
    CaptureContext local(state, broken.desktop(), pool, reading, history);
    local.flags.ticket = 1;
    capture_job(local, {812, 440, 1});
    EXPECT_TRUE(log.contains(c.logged));
    EXPECT_TRUE(broken.states().empty());
    EXPECT_FALSE(read);
    EXPECT_TRUE(broken.auto_hides().empty());
  }
}

TEST_F(CaptureFixture, AFailedFocusOrEntranceIsIgnored) {
  // These two steps come after show, when the overlay is already visible, so their failure doesn't
  // end the job as a failed show does.
  shell.overlay.failing = {"set_focus", "play_entrance"};
  run_job();
  EXPECT_EQ(stages().back(), "done PlayerOne");
}

TEST_F(CaptureFixture, OverlappingJobsOnlyTheNewerPublishes) {
  // The first pass waits until the second press has been accepted and its job is done.
  std::mutex mutex;
  std::condition_variable changed;
  int passes_started = 0;
  bool second_finished = false;
  pass = [&](std::int32_t, std::int32_t) {
    std::unique_lock lock(mutex);
    // Numbered under the lock, so exactly one pass is the first. Its wait releases the mutex,
    // which lets the second pass get through.
    const int me = ++passes_started;
    changed.notify_all();
    if (me == 1) {
      changed.wait_for(lock, 10s, [&] { return second_finished; });
      return Result<CaptureResult>(result_named("OldName"));
    }
    return Result<CaptureResult>(result_named("NewName"));
  };
  // The history must be empty here, because its first entry is the sign that the second job has
  // published.
  ASSERT_TRUE(history.clear());
  request_capture(context);
  {
    std::unique_lock lock(mutex);
    // The second press must not come before the first job is inside its pass, or the two could
    // swap their numbers. The limit of 10 s keeps a failure from hanging the run.
    changed.wait_for(lock, 10s, [&] { return passes_started == 1; });
  }
  // Long enough after the first press for the guard to accept the second.
  clock.advance(800ms);
  request_capture(context);
  // Wait until the second job published, then let the first one finish.
  for (int i = 0; i < 1000 && history.entries().empty(); ++i) std::this_thread::sleep_for(5ms);
  {
    std::lock_guard lock(mutex);
    // Set under the mutex, so the first pass can't miss the change between testing its condition
    // and going to sleep.
    second_finished = true;
  }
  changed.notify_all();
  // The first job returns OldName only now, with an outdated ticket. Waiting for it gives it the
  // chance to overwrite the newer result, which the checks below rule out.
  pool.shutdown();

  EXPECT_EQ(state.chosen_candidate()->username, "NewName");
  ASSERT_EQ(history.entries().size(), 1u);
  EXPECT_EQ(history.entries()[0].username, "NewName");
  // Both jobs showed the overlay and sent their first two stages; only one result.
  int capturing = 0, done = 0;
  for (const auto& s : stages()) {
    capturing += s == "capturing";
    done += s.starts_with("done");
  }
  EXPECT_EQ(capturing, 2);
  EXPECT_EQ(done, 1);
  // The overtaken job arms no timer either, so it can't hide the newer result early.
  EXPECT_EQ(shell.auto_hides().size(), 1u);
}

TEST_F(CaptureFixture, AStaleErrorIsSilent) {
  testing::LogCapture log;
  pass = [this](std::int32_t, std::int32_t) {
    // The job was started with ticket 1 and finds 2 when the pass returns, so its error is
    // dropped: no log line, no error stage and no discarded screen access.
    ++context->flags.ticket;  // a newer press landed during the pass
    return Result<CaptureResult>(fail(AppError::capture("gone")));
  };
  run_job();
  EXPECT_FALSE(log.contains("username capture failed"));
  EXPECT_EQ(shell.screen_access_discards.load(), 0);
  EXPECT_EQ(stages(), (std::vector<std::string>{"capturing", "analyzing"}));
}

TEST(PublishedCandidates, ChosenOnceInFrontEvenWhenAnAlternateHasItInAnotherCase) {
  // Both other spellings of PlayerOne are dropped, wherever they stand in the list, and the chosen
  // candidate keeps its own spelling at the front.
  CaptureResult result = result_named("PlayerOne", {candidate("PLAYERONE"), candidate("b"), candidate("playerone")});
  std::vector<std::string> names;
  for (const auto& c : published_candidates(result)) names.push_back(c.username);
  EXPECT_EQ(names, (std::vector<std::string>{"PlayerOne", "b"}));
}

}  // namespace
}  // namespace tavrin::pipeline
