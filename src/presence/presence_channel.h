#pragma once
// The presence channel: unbounded, many senders, one receiver. The receiver learns
// when the last sender has gone.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

#include "presence/presence_message.h"

namespace tavrin::presence {

namespace detail {
struct ChannelCore {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<PresenceMessage> queue;
  std::size_t senders = 1;
  bool receiver_alive = true;
};
}  // namespace detail

class PresenceSender {
 public:
  explicit PresenceSender(std::shared_ptr<detail::ChannelCore> core) : core_(std::move(core)) {}
  PresenceSender(const PresenceSender& other);
  PresenceSender& operator=(const PresenceSender&) = delete;
  PresenceSender(PresenceSender&&) noexcept = default;
  PresenceSender& operator=(PresenceSender&&) = delete;
  ~PresenceSender();

  // False when the receiver has gone; the message is then dropped.
  bool send(PresenceMessage message);

 private:
  std::shared_ptr<detail::ChannelCore> core_;
};

struct WaitTimedOut {};
struct ChannelClosed {};
using Received = std::variant<PresenceMessage, WaitTimedOut, ChannelClosed>;

class PresenceReceiver {
 public:
  using Clock = std::chrono::steady_clock;

  explicit PresenceReceiver(std::shared_ptr<detail::ChannelCore> core) : core_(std::move(core)) {}
  PresenceReceiver(PresenceReceiver&&) noexcept = default;
  PresenceReceiver& operator=(PresenceReceiver&&) = delete;
  ~PresenceReceiver();

  // Waits for the next message until `deadline` (nullopt: without a limit). Queued
  // messages are delivered before the channel reports that no sender is left.
  Received receive_until(std::optional<Clock::time_point> deadline);
  std::optional<PresenceMessage> try_receive();

 private:
  std::shared_ptr<detail::ChannelCore> core_;
};

struct PresenceChannel {
  PresenceSender sender;
  PresenceReceiver receiver;
};

PresenceChannel make_presence_channel();

}  // namespace tavrin::presence
