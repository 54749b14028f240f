#pragma once
// The presence worker's decisions, apart from its thread: what is wanted, when to try,
// what to tell Discord and what status to show. Time comes in from the caller, so the
// rules can be checked without waiting.

#include <chrono>
#include <cstdint>
#include <optional>

#include "presence/activity_link.h"
#include "presence/presence_message.h"
#include "presence/presence_status.h"

namespace tavrin::presence {

struct PresenceTimings {
  // While the activity is shown it is sent again this often.
  std::chrono::milliseconds resend{std::chrono::seconds(30)};
  // After a failed attempt the next one waits this long.
  std::chrono::milliseconds retry{std::chrono::seconds(30)};
  // Refresh requests closer together than this are ignored.
  std::chrono::milliseconds refresh_limit{std::chrono::seconds(5)};
};

class PresenceMachine {
 public:
  using Clock = std::chrono::steady_clock;

  PresenceMachine(ActivityLink& link, PresenceStatusCell& status, std::uint64_t start_time,
                  PresenceTimings timings = {})
      : link_(link), status_(status), start_time_(start_time), timings_(timings) {}

  // When the wait for the next message should end by itself; nullopt: wait for a message.
  std::optional<Clock::time_point> wake_time() const;
  // The wait ended because its time came.
  void on_wait_expired();
  void handle(const PresenceMessage& message, Clock::time_point now);
  // Makes an attempt when one is wanted and due.
  void attempt_if_due(Clock::time_point now);
  // The channel has closed: clear the activity and close the connection.
  void shutdown();

  const std::optional<PresenceUpdate>& wanted() const { return wanted_; }
  std::uint64_t attempts() const { return attempts_; }

 private:
  void attempt(Clock::time_point now);

  ActivityLink& link_;
  PresenceStatusCell& status_;
  std::uint64_t start_time_;
  PresenceTimings timings_;

  std::optional<PresenceUpdate> wanted_;
  std::uint64_t attempts_ = 0;
  std::optional<Clock::time_point> next_attempt_;  // nullopt: now
  bool showing_ = false;
  Clock::time_point resend_at_{};
  std::optional<Clock::time_point> last_refresh_;
};

}  // namespace tavrin::presence
