/*
 * Runs the notifier against a fake notification server on a private bus and checks the calls that
 * reach it. The server is a child process that is given a record file, and calls() reads that file
 * back as one JSON object per line. Replies and timers need this thread's GLib main context to
 * turn, so after show() most tests spin run_loop_until() until the record, the log or the error
 * callback tells the outcome. A test that expects answers must call start_server() before it shows
 * anything.
 */
#include "platform/linux/dbus_notifier.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "notify/notify_command.h"
#include "support/child_process.h"
#include "support/log_capture.h"
#include "support/private_bus.h"
#include "support/temp_dir.h"

namespace tavrin::platform::linux_desktop {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

class DbusNotifierTest : public ::testing::Test {
 protected:
  // Waiting for "ready" keeps a notification from being sent before the server listens. A failed
  // ASSERT here leaves only this helper, not the test that called it.
  void start_server(std::string capabilities, bool refuse = false) {
    std::string script = std::string(TAVRIN_TEST_SOURCE_DIR) + "/tests/fakes/fake_notification_server.py";
    std::vector<std::string> argv{"/usr/bin/python3", script, record_.string(), capabilities};
    if (refuse) argv.push_back("refuse");
    server_ = std::make_unique<testing::ChildProcess>(
        argv, std::vector<std::pair<std::string, std::string>>{{"DBUS_SESSION_BUS_ADDRESS", bus_.address()}});
    ASSERT_EQ(server_->read_line(), "ready");
  }

  DbusNotifier notifier() {
    return DbusNotifier({.app_name = "Tavrin", .desktop_entry = "app.tavrin.desk", .bus_address = bus_.address()});
  }

  // Opens the record afresh each time, so repeated polling sees new lines. A record that does not
  // exist yet gives an empty list.
  std::vector<json> calls(const std::string& name) const {
    std::vector<json> out;
    std::ifstream in(record_);
    for (std::string line; std::getline(in, line);) {
      auto call = json::parse(line);
      if (call["call"] == name) out.push_back(call);
    }
    return out;
  }

  // Runs this thread's main loop until `done` holds, at most five seconds.
  template <class Done>
  bool run_loop_until(Done done) {
    auto deadline = std::chrono::steady_clock::now() + 5s;
    // The iterations do not block, because a blocking one could sleep past the deadline when no
    // event comes. The condition is tested before the clock, so one met during the last round
    // still counts.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }

  // The order matters: record_ is built from dir_, and destruction runs backwards, so the server
  // is stopped before its folder and bus go away.
  testing::PrivateBus bus_;
  testing::TempDir dir_;
  std::filesystem::path record_ = dir_.path() / "calls.jsonl";
  std::unique_ptr<testing::ChildProcess> server_;
};

TEST_F(DbusNotifierTest, ShowsEscapedMarkupAndClosesAfterTheDisplayTime) {
  start_server("body,body-markup");
  auto shown = notifier();
  std::optional<std::string> failure;
  shown.show({.summary = "Mod call <urgent>", .body = "<b>Player1</b> & co\nFrom Server A", .display_time = 200ms},
             [&](std::string error) { failure = error; });
  // The wait also ends on a failure, so the next line can print the error at once instead of after
  // five seconds.
  ASSERT_TRUE(run_loop_until([&] { return !calls("CloseNotification").empty() || failure; }));
  ASSERT_FALSE(failure) << *failure;
  auto notify = calls("Notify");
  ASSERT_EQ(notify.size(), 1u);
  EXPECT_EQ(notify[0]["app_name"], "Tavrin");
  EXPECT_EQ(notify[0]["summary"], "Mod call <urgent>");
  // This server announced body-markup, so the body arrives escaped, while the summary above keeps
  // its angle brackets as they are.
  EXPECT_EQ(notify[0]["body"], "&lt;b&gt;Player1&lt;/b&gt; &amp; co\nFrom Server A");
  EXPECT_EQ(notify[0]["hints"]["desktop-entry"], "app.tavrin.desk");
  EXPECT_EQ(calls("CloseNotification")[0]["id"], notify[0]["id"]);
}

TEST_F(DbusNotifierTest, PlainBodiesWhenTheServerReadsNoMarkupAndCapabilitiesAskedOnce) {
  start_server("body");
  auto shown = notifier();
  shown.show({.summary = "Ban", .body = "a & b", .display_time = 100ms}, nullptr);
  ASSERT_TRUE(run_loop_until([&] { return calls("CloseNotification").size() == 1; }));
  shown.show({.summary = "Kick", .body = "<i>x</i>", .display_time = 100ms}, nullptr);
  shown.show({.summary = "Warn", .body = "", .display_time = 100ms}, nullptr);
  ASSERT_TRUE(run_loop_until([&] { return calls("CloseNotification").size() == 3; }));
  auto notify = calls("Notify");
  ASSERT_EQ(notify.size(), 3u);
  EXPECT_EQ(notify[0]["body"], "a & b");
  EXPECT_EQ(notify[1]["body"], "<i>x</i>");
  EXPECT_EQ(calls("GetCapabilities").size(), 1u);
  // The last two notifications are shown back to back. Three distinct ids among the closed ones
  // prove that each was closed under its own id and none twice.
  std::set<int> closed;
  for (const auto& call : calls("CloseNotification")) closed.insert(call["id"].get<int>());
  EXPECT_EQ(closed.size(), 3u);
}

TEST_F(DbusNotifierTest, NoServerIsAWarningNotAFailureOfTheCommand) {
  testing::LogCapture log;
  auto shown = notifier();
  // No server was started, so the bus runs but nobody owns the notification name. The error
  // arrives later, in the log.
  notify::notify(shown, "Mod call", "body", std::nullopt);
  ASSERT_TRUE(run_loop_until([&] { return log.contains("desktop notification failed: "); }));
  EXPECT_TRUE(log.contains("org.freedesktop.Notifications"));
}

TEST_F(DbusNotifierTest, ARefusalCarriesTheServersText) {
  start_server("body", /*refuse=*/true);
  auto shown = notifier();
  std::optional<std::string> failure;
  shown.show({.summary = "Ban", .body = "", .display_time = 100ms}, [&](std::string error) { failure = error; });
  ASSERT_TRUE(run_loop_until([&] { return failure.has_value(); }));
  EXPECT_NE(failure->find("too many notifications"), std::string::npos) << *failure;
  // A refused notification never got an id, so there is nothing to close.
  EXPECT_TRUE(calls("CloseNotification").empty());
}

TEST_F(DbusNotifierTest, AnUnreachableBusIsReportedAtOnce) {
  DbusNotifier shown({.app_name = "Tavrin",
                      .desktop_entry = "app.tavrin.desk",
                      .bus_address = "unix:path=" + (dir_.path() / "no-bus").string()});
  std::optional<std::string> failure;
  shown.show({.summary = "Ban"}, [&](std::string error) { failure = error; });
  // The main loop is not run here, so the callback must have been called before show() returned.
  EXPECT_TRUE(failure.has_value());
}

}  // namespace
}  // namespace tavrin::platform::linux_desktop
