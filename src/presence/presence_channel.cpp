/*
 * Passes presence messages through one queue in a core that both ends share, guarded by its mutex.
 * Senders append and wake the receiver, which takes from the front. The sender count and the
 * receiver flag in that core tell each end when the other has gone.
 */
#include "presence/presence_channel.h"

namespace tavrin::presence {

// The count starts at 1 for the first sender, so only copies add to it; the source must still hold
// its core.
PresenceSender::PresenceSender(const PresenceSender& other) : core_(other.core_) {
  std::lock_guard lock(core_->mutex);
  ++core_->senders;
}

PresenceSender::~PresenceSender() {
  // A moved-from sender holds no core and must not lower the count.
  if (!core_) return;
  {
    std::lock_guard lock(core_->mutex);
    --core_->senders;
  }
  core_->changed.notify_all();
}

bool PresenceSender::send(PresenceMessage message) {
  if (!core_) return false;
  {
    std::lock_guard lock(core_->mutex);
    // Checked under the lock that the receiver's destructor takes, so no message is queued after
    // its final clear.
    if (!core_->receiver_alive) return false;
    core_->queue.push_back(std::move(message));
  }
  core_->changed.notify_one();
  return true;
}

PresenceReceiver::~PresenceReceiver() {
  if (!core_) return;
  std::lock_guard lock(core_->mutex);
  core_->receiver_alive = false;
  core_->queue.clear();
}

Received PresenceReceiver::receive_until(std::optional<Clock::time_point> deadline) {
  std::unique_lock lock(core_->mutex);
  auto ready = [&] { return !core_->queue.empty() || core_->senders == 0; };
  if (deadline) {
    // The condition is tested even when the deadline has already passed, so a queued message wins
    // over a timeout.
    if (!core_->changed.wait_until(lock, *deadline, ready)) return WaitTimedOut{};
  } else {
    core_->changed.wait(lock, ready);
  }
  if (core_->queue.empty()) return ChannelClosed{};
  PresenceMessage message = std::move(core_->queue.front());
  core_->queue.pop_front();
  return message;
}

std::optional<PresenceMessage> PresenceReceiver::try_receive() {
  std::lock_guard lock(core_->mutex);
  if (core_->queue.empty()) return std::nullopt;
  PresenceMessage message = std::move(core_->queue.front());
  core_->queue.pop_front();
  return message;
}

PresenceChannel make_presence_channel() {
  auto core = std::make_shared<detail::ChannelCore>();
  return {PresenceSender(core), PresenceReceiver(core)};
}

}  // namespace tavrin::presence
