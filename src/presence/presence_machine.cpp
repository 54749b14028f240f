/*
 * Decides when the wanted activity goes out over the link and reports each outcome as a status.
 * Messages and expired waits mostly just change state, though a clear reaches the link at once;
 * the due attempt then does the sending. A wanted activity that is not marked as showing is owed a
 * send, which a failure holds back until the retry time.
 */
#include "presence/presence_machine.h"

namespace tavrin::presence {

std::optional<PresenceMachine::Clock::time_point> PresenceMachine::wake_time() const {
  if (!wanted_) return std::nullopt;
  if (showing_) return resend_at_;
  // With no retry pending the send is due now, so the earliest time point makes a wait end at
  // once.
  return next_attempt_.value_or(Clock::time_point::min());
}

// Unmarking a shown activity makes the next due attempt send it again.
void PresenceMachine::on_wait_expired() { showing_ = false; }

void PresenceMachine::handle(const PresenceMessage& message, Clock::time_point now) {
  if (std::holds_alternative<RefreshPresence>(message)) {
    // A refresh that comes too soon leaves the last time unchanged, so repeated requests cannot
    // extend the limit.
    if (last_refresh_ && now - *last_refresh_ < timings_.refresh_limit) return;
    last_refresh_ = now;
    next_attempt_.reset();
    showing_ = false;
  } else if (std::holds_alternative<ClearPresence>(message)) {
    wanted_.reset();
    link_.clear_activity();
    showing_ = false;
    status_.set_presence_status({PresenceState::Off, std::nullopt});
    next_attempt_.reset();
  } else {
    const auto& update = std::get<ShowPresence>(message).update;
    if (wanted_ == update) return;
    wanted_ = update;
    // The retry time stays: after a failure, a new activity still waits it out.
    showing_ = false;
  }
}

void PresenceMachine::attempt_if_due(Clock::time_point now) {
  if (!wanted_ || showing_) return;
  if (next_attempt_ && now < *next_attempt_) return;
  attempt(now);
}

void PresenceMachine::attempt(Clock::time_point now) {
  const bool was_open = link_.is_open();
  if (!was_open) status_.set_presence_status({PresenceState::Connecting, std::nullopt});
  // Raised once per attempt, so the immediate second try passes the same number.
  ++attempts_;
  auto result = link_.show_activity(*wanted_, start_time_, attempts_);
  // A connection that was already open may have gone stale (Discord restarted): one
  // more try at once, on a fresh connection.
  if (!result && was_open) result = link_.show_activity(*wanted_, start_time_, attempts_);
  if (result) {
    status_.set_presence_status({PresenceState::Showing, std::nullopt});
    showing_ = true;
    resend_at_ = now + timings_.resend;
    next_attempt_.reset();
  } else {
    status_.set_presence_status({PresenceState::Unavailable, result.error()});
    showing_ = false;
    next_attempt_ = now + timings_.retry;
  }
}

void PresenceMachine::shutdown() {
  link_.clear_activity();
  link_.close();
}

}  // namespace tavrin::presence
