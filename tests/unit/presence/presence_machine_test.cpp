/*
 * Runs the presence state machine on made-up times, with a scripted connection in place of
 * Discord, so that half-minute waits take no real time. A test queues answers in the link,
 * delivers messages at offsets from a fixed start, and then checks the recorded attempts, the
 * status and the log. Each delivery hands over the message first and then lets the machine attempt
 * whatever is due at that same moment. Waiting is imitated by asking the machine for its wake time
 * and acting only once that time is reached.
 */
#include "presence/presence_machine.h"

#include <gtest/gtest.h>

#include <deque>

#include "support/log_capture.h"

namespace tavrin::presence {
namespace {

using namespace std::chrono_literals;
using Clock = PresenceMachine::Clock;

// A connection whose answers the test scripts; it records every call.
class ScriptedLink final : public ActivityLink {
 public:
  bool is_open() const override { return open; }
  tl::expected<void, std::string> show_activity(const PresenceUpdate& activity, std::uint64_t start_time,
                                                std::uint64_t counter) override {
    // Recorded before the answer is chosen, so failed attempts count in shows too.
    shows.push_back({activity.details, counter});
    std::optional<std::string> outcome;
    if (!answers.empty()) outcome = answers.front(), answers.pop_front();
    if (outcome) {
      // A failure also closes the link, so the next attempt starts from a closed connection.
      open = false;
      return tl::unexpected(*outcome);
    }
    open = true;
    return {};
  }
  void clear_activity() override {
    // Only a clear on an open connection counts as sent; clear_calls counts the others as well.
    if (open) ++clears_sent;
    ++clear_calls;
    open = false;
  }
  void close() override { open = false; }

  struct Show {
    std::string details;
    std::uint64_t counter;
  };
  bool open = false;
  std::vector<Show> shows;
  // Each attempt takes the next answer: nullopt succeeds, a text fails with it. Empty: success.
  std::deque<std::optional<std::string>> answers;
  int clear_calls = 0;
  int clears_sent = 0;
};

class PresenceMachineTest : public ::testing::Test {
 protected:
  // Delivers one message at time `at` (offset from t0) and lets the machine act.
  void deliver(PresenceMessage message, std::chrono::milliseconds at) {
    machine_.handle(message, t0_ + at);
    machine_.attempt_if_due(t0_ + at);
  }
  // The wait until `at` runs out with no message (only when the machine would wake then).
  void wait_until(std::chrono::milliseconds at) {
    auto wake = machine_.wake_time();
    // No wake time means the machine waits for messages only, and a later one means it would still
    // be asleep at this moment.
    if (!wake || *wake > t0_ + at) return;
    machine_.on_wait_expired();
    machine_.attempt_if_due(t0_ + at);
  }
  void run_clock(std::chrono::milliseconds from, std::chrono::milliseconds to) {
    // Steps by one second with both ends included, so a retry due at 30 s happens in the step for
    // 30 s.
    for (auto t = from; t <= to; t += 1s) wait_until(t);
  }

  testing::LogCapture log_;
  ScriptedLink link_;
  PresenceStatusCell status_;
  Clock::time_point t0_ = Clock::now();
  // Declared after the link and the status because it is given both; members are built in this
  // order and destroyed in reverse.
  PresenceMachine machine_{link_, status_, 1700000000};
};

TEST_F(PresenceMachineTest, TheSameShowRepeatedCausesOnlyTheResendEveryThirtySeconds) {
  // Delivers the same text 22 times, at 0, 3 and so on up to 63 s. The repeats neither cause a
  // send of their own nor push back the next re-send.
  for (int second = 0; second <= 65; second += 3) {
    deliver(ShowPresence{{.details = "On Duty"}}, std::chrono::seconds(second));
    wait_until(std::chrono::seconds(second) + 1s);
  }
  ASSERT_EQ(link_.shows.size(), 3u);  // at 0 s, then the re-sends at 30 s and 60 s
  EXPECT_EQ(link_.shows[2].counter, 3u);
  EXPECT_EQ(status_.get(), (PresenceStatus{PresenceState::Showing, std::nullopt}));
  EXPECT_EQ(log_.messages(), std::vector<std::string>{"rich presence showing"});
}

TEST_F(PresenceMachineTest, DiscordClosedRetriesEveryThirtySecondsAndWarnsOncePerCycle) {
  link_.answers = {"Discord isn't open", "Discord isn't open", "Discord isn't open"};
  deliver(ShowPresence{{.details = "On Duty"}}, 0s);
  EXPECT_EQ(status_.get(), (PresenceStatus{PresenceState::Unavailable, "Discord isn't open"}));
  // The first attempt was at 0 s, so this span covers the retries at 30 s and 60 s: three
  // attempts, with one warning each.
  run_clock(1s, 61s);
  EXPECT_EQ(link_.shows.size(), 3u);
  EXPECT_EQ(log_.messages(), std::vector<std::string>(3, "rich presence unavailable: Discord isn't open"));
}

TEST_F(PresenceMachineTest, RefreshIsHonouredAtMostOnceInFiveSeconds) {
  link_.answers = {"Discord isn't open", "Discord isn't open", "Discord isn't open"};
  deliver(ShowPresence{{.details = "On Duty"}}, 0s);
  // Accepted at 1 s, this refresh makes a second attempt without waiting for the retry at 30 s,
  // and the 5 s limit counts from here.
  deliver(RefreshPresence{}, 1s);
  deliver(RefreshPresence{}, 4s);  // 3 s after the accepted one: ignored
  deliver(RefreshPresence{}, 7s);  // 6 s after it: accepted
  EXPECT_EQ(link_.shows.size(), 3u);
}

TEST_F(PresenceMachineTest, RefreshWithNothingWantedOnlyRecordsItsTime) {
  // Nothing is sent, yet the limit starts at 0 s. The refresh at 3 s is therefore ignored, and the
  // show at 1 s remains the only attempt.
  deliver(RefreshPresence{}, 0s);
  EXPECT_TRUE(link_.shows.empty());
  link_.answers = {"Discord isn't open"};
  deliver(ShowPresence{{.details = "On Duty"}}, 1s);
  deliver(RefreshPresence{}, 3s);  // within 5 s of the first refresh
  EXPECT_EQ(link_.shows.size(), 1u);
  EXPECT_EQ(status_.get().status, PresenceState::Unavailable);
}

TEST_F(PresenceMachineTest, ClearWhileDisconnectedSendsNothingAndTurnsOff) {
  link_.answers = {"Discord isn't open"};
  deliver(ShowPresence{{.details = "On Duty"}}, 0s);
  deliver(ClearPresence{}, 1s);
  EXPECT_EQ(link_.clears_sent, 0);
  EXPECT_EQ(status_.get(), (PresenceStatus{PresenceState::Off, std::nullopt}));
  // With nothing wanted there is no retry to wake up for.
  EXPECT_FALSE(machine_.wake_time().has_value());
  run_clock(2s, 70s);
  EXPECT_EQ(link_.shows.size(), 1u);
}

TEST_F(PresenceMachineTest, ADifferentShowGoesOutAtOnceWhileShowingButWaitsAfterAFailure) {
  deliver(ShowPresence{{.details = "On Duty"}}, 0s);
  deliver(ShowPresence{{.details = "On Break"}}, 2s);
  ASSERT_EQ(link_.shows.size(), 2u);
  EXPECT_EQ(link_.shows[1].details, "On Break");

  // The connection is lost without the machine being told. The refresh then finds it closed, so
  // its failure counts as final and is not retried on the spot.
  link_.open = false;
  link_.answers = {"Discord isn't open"};
  deliver(RefreshPresence{}, 3s);
  ASSERT_EQ(link_.shows.size(), 3u);
  deliver(ShowPresence{{.details = "Off Duty"}}, 4s);
  EXPECT_EQ(link_.shows.size(), 3u);  // waits for the retry time
  // The failed attempt was at 3 s, so the next is due at 33 s. It sends the text wanted by then,
  // not the one that failed.
  run_clock(5s, 33s);
  ASSERT_EQ(link_.shows.size(), 4u);
  EXPECT_EQ(link_.shows[3].details, "Off Duty");
}

TEST_F(PresenceMachineTest, AFailureOnAnOpenConnectionIsRetriedAtOnceWithTheSameCounter) {
  deliver(ShowPresence{{.details = "On Duty"}}, 0s);
  ASSERT_TRUE(link_.open);
  // The first answer fails the attempt on the open connection and the second lets the immediate
  // retry succeed.
  link_.answers = {"Discord closed the connection", std::nullopt};
  deliver(ShowPresence{{.details = "On Break"}}, 1s);
  ASSERT_EQ(link_.shows.size(), 3u);
  // The first show used counter 1. Both tries for the new text carry 2, because a retry belongs to
  // the same attempt.
  EXPECT_EQ(link_.shows[1].counter, 2u);
  EXPECT_EQ(link_.shows[2].counter, 2u);
  EXPECT_EQ(status_.get().status, PresenceState::Showing);
  EXPECT_FALSE(log_.contains("unavailable"));
}

TEST_F(PresenceMachineTest, OnlyTheSecondErrorOfARetriedAttemptIsShown) {
  deliver(ShowPresence{{.details = "On Duty"}}, 0s);
  // The first error only says that the old connection was dead; the one from the fresh try
  // describes the state now.
  link_.answers = {"Discord closed the connection", "Discord isn't open"};
  deliver(ShowPresence{{.details = "On Break"}}, 1s);
  EXPECT_EQ(status_.get(), (PresenceStatus{PresenceState::Unavailable, "Discord isn't open"}));
}

TEST_F(PresenceMachineTest, ShutdownClearsAnOpenConnection) {
  deliver(ShowPresence{{.details = "On Duty"}}, 0s);
  machine_.shutdown();
  EXPECT_EQ(link_.clears_sent, 1);
  EXPECT_FALSE(link_.open);
}

TEST(PresenceStatusCell, LogsOnlyChangesToShowingOrUnavailable) {
  testing::LogCapture log;
  PresenceStatusCell cell;
  // Seven calls give three log lines. Connecting and Off are not logged, nor is a repeat of the
  // same status, but a new reason for being unavailable is.
  cell.set_presence_status({PresenceState::Connecting, std::nullopt});
  cell.set_presence_status({PresenceState::Unavailable, "Discord isn't open"});
  cell.set_presence_status({PresenceState::Unavailable, "Discord isn't open"});
  cell.set_presence_status({PresenceState::Unavailable, "Discord didn't answer"});
  cell.set_presence_status({PresenceState::Showing, std::nullopt});
  cell.set_presence_status({PresenceState::Showing, std::nullopt});
  cell.set_presence_status({PresenceState::Off, std::nullopt});
  EXPECT_EQ(log.messages(),
            (std::vector<std::string>{"rich presence unavailable: Discord isn't open",
                                      "rich presence unavailable: Discord didn't answer", "rich presence showing"}));
  EXPECT_EQ(to_json(PresenceStatus{PresenceState::Unavailable, "x"}).dump(),
            R"({"status":"unavailable","detail":"x"})");
  // A default status is off, and its missing detail is written as null, not left out.
  EXPECT_EQ(to_json(PresenceStatus{}).dump(), R"({"status":"off","detail":null})");
}

}  // namespace
}  // namespace tavrin::presence
