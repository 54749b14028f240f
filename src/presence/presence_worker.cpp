/*
 * Runs the presence machine on its own thread behind a handle that feeds it. Presence::start makes
 * the channel, the status cell and the thread; send puts messages into the channel, the worker
 * loop passes them to the machine, and status is read back through the shared cell. Destroying the
 * handle closes the channel, which ends the loop.
 */
#include "presence/presence_worker.h"

#include <chrono>
#include <system_error>

#include "runtime/panic.h"
#include "runtime/thread.h"

namespace tavrin::presence {

void run_presence_worker(PresenceReceiver receiver, ActivityLink& link, PresenceStatusCell& status,
                         std::uint64_t start_time, PresenceTimings timings) {
  PresenceMachine machine(link, status, start_time, timings);
  for (;;) {
    Received received = receiver.receive_until(machine.wake_time());
    if (std::holds_alternative<ChannelClosed>(received)) break;
    if (std::holds_alternative<WaitTimedOut>(received)) {
      machine.on_wait_expired();
    } else {
      // Everything already queued is handled before attempt_if_due is called once below, so a
      // burst of messages is weighed as a whole.
      machine.handle(std::get<PresenceMessage>(received), PresenceMachine::Clock::now());
      while (auto queued = receiver.try_receive()) machine.handle(*queued, PresenceMachine::Clock::now());
    }
    machine.attempt_if_due(PresenceMachine::Clock::now());
  }
  machine.shutdown();
}

struct Presence::Worker {
  std::thread thread;
};

Result<Presence> Presence::start(std::unique_ptr<ActivityLink> link, std::uint64_t start_time,
                                 PresenceTimings timings) {
  auto channel = make_presence_channel();
  auto status = std::make_shared<PresenceStatusCell>();
  auto worker = std::make_unique<Worker>();
  try {
    // The closure owns the receiver and the link, so both live on the worker's side; the status
    // cell is shared because Presence reads it too.
    worker->thread = std::thread(
        [receiver = std::move(channel.receiver), link = std::move(link), status, start_time, timings]() mutable {
          runtime::name_current_thread("jix-presence");
          runtime::run_guarded([&] { run_presence_worker(std::move(receiver), *link, *status, start_time, timings); });
        });
  } catch (const std::system_error&) {
    return fail(AppError::runtime("could not start the presence thread"));
  }
  return Presence(std::move(channel.sender), std::move(status), std::move(worker));
}

Presence::Presence(PresenceSender sender, std::shared_ptr<PresenceStatusCell> status, std::unique_ptr<Worker> worker)
    : sender_mutex_(std::make_unique<std::mutex>()),
      sender_(std::move(sender)),
      status_(std::move(status)),
      worker_(std::move(worker)) {}

Presence::Presence(Presence&& other) noexcept
    : sender_mutex_(std::move(other.sender_mutex_)),
      sender_(std::move(other.sender_)),
      status_(std::move(other.status_)),
      worker_(std::move(other.worker_)) {
  // A moved-from optional still holds a value, so it is emptied by hand.
  other.sender_.reset();
}

Presence::~Presence() {
  // The sender must go before the join: the worker waits for the channel to close, so joining
  // first could wait for ever.
  sender_.reset();
  if (worker_ && worker_->thread.joinable()) worker_->thread.join();
}

void Presence::send(PresenceMessage message) {
  if (!sender_mutex_) return;
  std::lock_guard lock(*sender_mutex_);
  if (sender_) (void)sender_->send(std::move(message));
}

std::uint64_t presence_start_time() {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  // A clock set before 1970 gives a negative count, which the unsigned cast would turn into a huge
  // number.
  return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

}  // namespace tavrin::presence
