/*
 * Runs commands through the dispatcher as a page would and checks the one answer that comes back.
 * A call carries a name, JSON arguments and the label of its window; the dispatcher finds the
 * command, checks state and arguments, runs the body directly or on the pool, and replies with an
 * outcome and a text. The fixture wires the real command table to fake services, so a test can
 * look at what a command did to windows, notifications or history. Shared state starts empty and
 * is registered only by the tests that need it.
 */
#include "commands/dispatcher.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <limits>
#include <set>

#include "commands/command_table.h"
#include "history/history.h"
#include "log_sinks/log_ring.h"
#include "platform/fake/fake_services.h"
#include "platform/fake/fake_update_host.h"
#include "platform/fake/fake_window_host.h"
#include "platform/fake/memory_credential_store.h"
#include "platform/fake/recording_event_emitter.h"
#include "platform/fake/recording_notifier.h"
#include "runtime/blocking_pool.h"
#include "state/app_state.h"
#include "support/idle_desktop_controls.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace tavrin::commands {
namespace {

struct Answer {
  Outcome outcome;
  std::string body;
};

// Members are built in the order of their declaration, whatever the constructor lists: the fakes
// come first, then the bundles made from them, then the dispatcher. Moving commands_ below
// dispatcher_ would hand an unbuilt object to program_commands.
class DispatcherTest : public ::testing::Test {
 protected:
  DispatcherTest()
      : config_(app_config::build_context().value()),
        folders_("/nonexistent/roaming", "/nonexistent/local"),
        dispatcher_(program_commands(commands_),
                    [this](std::function<void()> task) { return pool_.spawn(std::move(task)); }) {
    // Commands look windows up by label, so "main" has to exist before the first call.
    windows_.create_window(config_.main_window).value();
  }

  void register_state() { states_.app.set(std::make_shared<AppState>(default_settings(), default_keybinds())); }

  // Serves one call and waits for its one answer.
  Answer call(std::string name, nlohmann::json args = nlohmann::json::object(), std::string label = "main") {
    // Promise and counter are shared with the reply, so they are still alive if a second answer
    // arrives after this function has returned.
    auto answered = std::make_shared<std::promise<Answer>>();
    auto count = std::make_shared<std::atomic<int>>(0);
    dispatcher_.serve({std::move(name), std::move(args), std::move(label)},
                      Reply([answered, count](Outcome o, std::string body) {
                        // Setting a promise twice throws, so only the first answer is passed on
                        // and later ones are just counted. The count goes up before the promise is
                        // set, so it is at least 1 once the wait below ends.
                        if (count->fetch_add(1) == 0) answered->set_value({o, std::move(body)});
                      }));
    // Blocks until the answer comes. A command that never replies hangs the test instead of
    // failing it.
    auto answer = answered->get_future().get();
    answers_seen_.push_back(count);
    return answer;
  }

  // The check for double answers runs after every test of the fixture. The pool is shut down
  // before the counts are read, so that a second answer from a pool task is not missed.
  void TearDown() override {
    pool_.shutdown();
    for (const auto& count : answers_seen_) EXPECT_EQ(count->load(), 1) << "a call was answered more than once";
  }

  static constexpr const char* generic = "Something went wrong. Try again. (E_RUNTIME)";

  runtime::BlockingPool pool_;
  app_config::AppConfig config_;
  platform::fake::FakeWindowHost windows_;
  platform::fake::RecordingEventEmitter events_;
  platform::fake::FakeUrlOpener opener_;
  platform::FixedFolders folders_;
  platform::fake::RecordingNotifier notifier_;
  platform::fake::FakeUpdateHost update_host_;
  platform::fake::RecordingProgramImage program_{"/nonexistent/tavrin"};
  platform::fake::MemoryCredentialStore credentials_;
  SystemServices services_{notifier_, update_host_, program_, credentials_};
  SharedStates states_;
  testing::IdleDesktopControls desktop_;
  CommandServices commands_{config_, windows_, opener_, folders_, states_, desktop_, services_};
  Dispatcher dispatcher_;
  std::vector<std::shared_ptr<std::atomic<int>>> answers_seen_;
};

// Adding, removing or renaming a command has to be repeated in this list.
TEST_F(DispatcherTest, HasExactlyTheThirtyThreeCommands) {
  auto names = dispatcher_.names();
  std::set<std::string> unique(names.begin(), names.end());
  const std::set<std::string> expected = {"snapshot",
                                          "update_settings",
                                          "save_capture_keybind",
                                          "label_capture_keybind",
                                          "delete_capture_keybind",
                                          "promote_capture_keybind",
                                          "save_global_keybind",
                                          "pause_shortcuts",
                                          "run_capture",
                                          "select_alternate",
                                          "history",
                                          "forget_history_entry",
                                          "clear_history",
                                          "set_roster",
                                          "diagnostic_log",
                                          "open_log_folder",
                                          "overlay_state",
                                          "resize_overlay",
                                          "hold_overlay",
                                          "dismiss_overlay",
                                          "concealed",
                                          "resize_panel",
                                          "hide_panel",
                                          "quit_app",
                                          "show_main",
                                          "notify",
                                          "check_update",
                                          "install_update",
                                          "session_token",
                                          "store_session_token",
                                          "set_presence",
                                          "clear_presence",
                                          "refresh_presence"};
  // The set would hide a name that is registered twice, so the number of names is checked as well.
  EXPECT_EQ(names.size(), 33u);
  EXPECT_EQ(unique, expected);
}

// Names are compared byte by byte, without trimming, case folding or prefixes, and the rejection
// repeats the name as it was sent. State is registered first so that a missing state cannot be the
// cause of a rejection.
TEST_F(DispatcherTest, NamesMatchExactly) {
  register_state();
  for (std::string name : {"Snapshot", "snapshot ", "SNAPSHOT", "snap", ""}) {
    auto answer = call(name);
    EXPECT_EQ(answer.outcome, Outcome::Rejected);
    EXPECT_EQ(answer.body, "Command " + name + " not found");
  }
  EXPECT_EQ(call("diagnostic_log").outcome, Outcome::Resolved);
}

// No state has been registered here. The call is rejected by the check for its state, and the text
// names both the field and the command.
TEST_F(DispatcherTest, StateThatIsNotRegisteredRejectsBeforeAnythingRuns) {
  auto answer = call("history");
  EXPECT_EQ(answer.outcome, Outcome::Rejected);
  EXPECT_EQ(answer.body,
            "state not managed for field `history` on command `history`. You must call `.manage()` before using this "
            "command");
}

// The reader's text reaches the page unchanged, unlike runtime errors, which are replaced by the
// general message.
TEST_F(DispatcherTest, ArgumentErrorsNameTheKeyAndTheCommand) {
  register_state();
  states_.history.set(std::make_shared<History>(folders_, events_));
  struct Case {
    std::string command;
    nlohmann::json args;
    std::string text;
  };
  // In nlohmann's brace notation a list of pairs that start with a string becomes an object and
  // other lists become arrays, so the first case sends the array ["a", 1] under "players".
  const Case cases[] = {
      {"set_roster",
       {{"players", {"a", 1}}},
       "invalid args `players` for command `set_roster`: invalid type: integer 1, expected a string"},
      {"select_alternate", nlohmann::json::object(),
       "invalid args `username` for command `select_alternate`: command select_alternate missing required key "
       "username"},
      {"forget_history_entry",
       {{"id", 5}},
       "invalid args `id` for command `forget_history_entry`: invalid type: integer 5, expected a string"},
      {"store_session_token",
       {{"token", true}},
       "invalid args `token` for command `store_session_token`: invalid type: boolean true, expected a string or null"},
      // Arguments are read in order: the first failing reader decides.
      {"notify", {{"body", 5}}, "invalid args `title` for command `notify`: command notify missing required key title"},
  };
  for (const auto& c : cases) {
    auto answer = call(c.command, c.args);
    EXPECT_EQ(answer.outcome, Outcome::Rejected) << c.command;
    EXPECT_EQ(answer.body, c.text) << c.command;
  }
}

// This also shows that "notify" works without any registered state. A command with nothing to
// return answers with the JSON text "null".
TEST_F(DispatcherTest, AbsentStringOrNullAndSurplusKeysAreFine) {
  // No `source`, a null `body` and a key the command does not know: the call reaches its body.
  auto answer = call("notify", {{"title", "Ban issued"}, {"body", nullptr}, {"extra", 1}});
  EXPECT_EQ(answer.outcome, Outcome::Resolved);
  EXPECT_EQ(answer.body, "null");
  ASSERT_EQ(notifier_.shown().size(), 1u);
  EXPECT_EQ(notifier_.shown()[0].summary, "Ban issued");
}

// Both directions are tried, so a command that ignores its flag and always pauses would fail.
// Without the flag the call is rejected and does not fall back to a default.
TEST_F(DispatcherTest, PauseShortcutsReachesTheDesktopAndNeedsItsFlag) {
  register_state();
  EXPECT_EQ(call("pause_shortcuts", {{"paused", true}}).body, "null");
  EXPECT_TRUE(desktop_.shortcuts_paused.load());
  EXPECT_EQ(call("pause_shortcuts", {{"paused", false}}).body, "null");
  EXPECT_FALSE(desktop_.shortcuts_paused.load());
  EXPECT_EQ(call("pause_shortcuts").outcome, Outcome::Rejected);
}

// The page gets only the general message, and the detail, here the 404, must be found in the log.
TEST_F(DispatcherTest, ARuntimeFailureKeepsItsOwnTextInTheLogOnly) {
  testing::LogCapture capture;
  // The fake update host has no manifest: check_update fails with the server's answer.
  auto answer = call("check_update");
  EXPECT_EQ(answer.outcome, Outcome::Rejected);
  EXPECT_EQ(answer.body, generic);
  EXPECT_TRUE(capture.contains("404"));
}

TEST_F(DispatcherTest, DiagnosticLogRepliesWithTheRingOldestFirst) {
  // The ring is shared by the whole process, so lines logged earlier would otherwise appear in the
  // answer.
  log_sinks::log_ring().clear();
  // A log line has four fields split by tabs: milliseconds, level, target and message. In the
  // answer the time becomes a JSON number and quotes in the message are escaped.
  log_sinks::log_sink("1700000000000\tINFO\tjix_lumiro_lib\tfirst");
  log_sinks::log_sink("1700000000001\tWARN\tnotice\tsecond \"quoted\"");
  auto answer = call("diagnostic_log");
  EXPECT_EQ(answer.outcome, Outcome::Resolved);
  EXPECT_EQ(answer.body, R"([{"at":1700000000000,"level":"INFO","target":"jix_lumiro_lib","message":"first"},)"
                         R"({"at":1700000000001,"level":"WARN","target":"notice","message":"second \"quoted\""}])");
}

TEST_F(DispatcherTest, ALogLineThatIsNotUtf8StillLetsTheLogBeRead) {
  log_sinks::log_ring().clear();
  // The last two bytes begin a three-byte UTF-8 character whose end is missing. JSON must be valid
  // text, so the answer holds one replacement character, EF BF BD, in their place.
  log_sinks::log_sink("1700000000000\tINFO\twebview\tcut \xE2\x82");
  auto answer = call("diagnostic_log");
  EXPECT_EQ(answer.outcome, Outcome::Resolved);
  EXPECT_EQ(answer.body,
            "[{\"at\":1700000000000,\"level\":\"INFO\",\"target\":\"webview\",\"message\":\"cut \xEF\xBF\xBD\"}]");
}

TEST_F(DispatcherTest, AHistoryChangeThatCannotBeSavedIsRefusedAndNotMade) {
  // A file where the configuration folder should be: no save can succeed.
  testing::TempDir dir;
  // The stream is a temporary, so the file is written and closed by the end of this statement,
  // before the history uses the path.
  std::ofstream(dir.path() / "roaming") << "not a folder";
  platform::FixedFolders blocked(dir.path() / "roaming", dir.path() / "local");
  HistoryEntry entry;
  entry.id = entry.username = "alpha";
  auto history = std::make_shared<History>(blocked, events_, std::vector<HistoryEntry>{entry});
  states_.history.set(history);
  // Both commands run on the same history. The entry must survive the first one, or the second
  // would have nothing to clear and would prove nothing.
  for (const auto& [command, args] : std::vector<std::pair<std::string, nlohmann::json>>{
           {"forget_history_entry", {{"id", "alpha"}}}, {"clear_history", nlohmann::json::object()}}) {
    auto answer = call(command, args);
    EXPECT_EQ(answer.outcome, Outcome::Rejected) << command;
    EXPECT_EQ(answer.body, generic) << command;
    EXPECT_EQ(history->entries().size(), 1u) << command;
  }
  // Listeners are told only about changes that were saved, so two refused changes leave no event.
  EXPECT_TRUE(events_.events().empty());
}

// Both calls come from "panel", yet the first acts on "main": the command does not use the label
// of its caller. The empty braces pass a null JSON value rather than an empty object, which is
// enough for commands without arguments.
TEST_F(DispatcherTest, ShowMainAndQuit) {
  auto shown = call("show_main", {}, "panel");
  EXPECT_EQ(shown.outcome, Outcome::Resolved);
  EXPECT_EQ(shown.body, "null");
  // The order is part of the check: the window is shown and restored before it takes the focus.
  EXPECT_EQ(windows_.find("main")->operations(), (std::vector<std::string>{"show", "unminimize", "set_focus"}));
  EXPECT_EQ(call("quit_app", {}, "panel").body, "null");
  EXPECT_EQ(windows_.exit_code(), 0);
}

// A refused call must not open anything, so the opener's list is checked along with the answer and
// the log.
TEST_F(DispatcherTest, OpenLogFolderWhileTheDebugLogIsOff) {
  testing::LogCapture capture;
  auto answer = call("open_log_folder");
  EXPECT_EQ(answer.body, generic);
  EXPECT_TRUE(capture.contains("debug log is off"));
  EXPECT_TRUE(opener_.opened.empty());
}

// Uses a small table of its own, so that a body can be made to throw. The exception must not leave
// serve: it becomes the general message for the page and one panic line in the log.
TEST(DispatcherBodies, AThrowingSyncBodyRejectsItsCallAndLogsOnePanic) {
  std::vector<CommandEntry> table;
  // The entry has two stages: the outer function reads the arguments and returns a body, and the
  // body does the work. Here the first stage succeeds and the exception comes from the body.
  table.push_back({"boom", RunMode::Sync, [](const CommandContext&) -> Arg<Body> {
                     return Body(
                         []() -> Result<nlohmann::ordered_json> { throw std::runtime_error("index out of range"); });
                   }});
  table.push_back(
      {"later", RunMode::Task, [](const CommandContext&) -> Arg<Body> {
         return Body([]() -> Result<nlohmann::ordered_json> { return nlohmann::ordered_json{{"b", 1}, {"a", 2}}; });
       }});
  runtime::BlockingPool pool;
  Dispatcher dispatcher(std::move(table), [&](std::function<void()> task) { return pool.spawn(std::move(task)); });
  testing::LogCapture capture;

  std::vector<std::string> answers;
  dispatcher.serve({"boom", nlohmann::json::object(), "main"},
                   Reply([&](Outcome, std::string body) { answers.push_back(body); }));
  // A Sync command has answered by the time serve returns, so no waiting is needed. The Task
  // command below runs on the pool and needs a promise.
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], "Something went wrong. Try again. (E_RUNTIME)");
  // Each comparison adds 1 for a matching line. The tabs in the search text tie the match to the
  // level and target fields, so the same words inside a message do not count.
  int panics = 0;
  for (const auto& line : capture.lines())
    panics += line.find("\tERROR\tlumiro::panic\tpanicked at ") != std::string::npos;
  EXPECT_EQ(panics, 1);

  std::promise<std::string> task_answer;
  dispatcher.serve({"later", nlohmann::json::object(), "main"},
                   Reply([&](Outcome, std::string body) { task_answer.set_value(body); }));
  // An ordered_json keeps the order of insertion, so "b" stays before "a"; plain nlohmann json
  // would sort the keys.
  EXPECT_EQ(task_answer.get_future().get(), R"({"b":1,"a":2})");  // compact, members in order
  pool.shutdown();
}

// A reply answers exactly once. If it is destroyed unused, it rejects the call with a fixed text,
// so a command that forgets its reply does not leave the page waiting.
TEST(Reply, ADroppedReplyRejectsOnceAndAnswersAreNotRepeated) {
  std::vector<std::string> answers;
  {
    Reply reply([&](Outcome outcome, std::string body) { answers.push_back(body); });
    // Both objects are destroyed at the end of the block, but only one answer is expected: moving
    // hands the duty over, and the emptied reply stays silent.
    Reply moved = std::move(reply);
  }
  EXPECT_EQ(answers, (std::vector<std::string>{std::string(unanswered_call_text)}));
  answers.clear();
  Reply reply([&](Outcome, std::string body) { answers.push_back(body); });
  reply.resolve("1");
  // The first answer wins. The late rejection is dropped without an error, and the outcome of the
  // first is not changed.
  reply.reject("late");
  EXPECT_EQ(answers, (std::vector<std::string>{"1"}));
}

}  // namespace
}  // namespace tavrin::commands
