#pragma once
// The "jix-presence" thread and `Presence`, the registered state that feeds it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "error/app_error.h"
#include "presence/activity_link.h"
#include "presence/presence_channel.h"
#include "presence/presence_machine.h"
#include "presence/presence_status.h"

namespace tavrin::presence {

// Runs the worker loop on the calling thread until the channel has no sender left.
void run_presence_worker(PresenceReceiver receiver, ActivityLink& link, PresenceStatusCell& status,
                         std::uint64_t start_time, PresenceTimings timings);

// The sending end of the presence channel and the status cell. Dropping it closes the
// channel; the worker then clears the activity and ends, and the destructor waits for it.
class Presence {
 public:
  // Starts "jix-presence" with its own connection to Discord.
  static Result<Presence> start(std::unique_ptr<ActivityLink> link, std::uint64_t start_time,
                                PresenceTimings timings = {});

  Presence(Presence&&) noexcept;
  Presence& operator=(Presence&&) = delete;
  ~Presence();

  // Drops the message when the worker has gone.
  void send(PresenceMessage message);
  PresenceStatus status() const { return status_->get(); }

 private:
  struct Worker;
  Presence(PresenceSender sender, std::shared_ptr<PresenceStatusCell> status, std::unique_ptr<Worker> worker);

  std::unique_ptr<std::mutex> sender_mutex_;
  std::optional<PresenceSender> sender_;
  std::shared_ptr<PresenceStatusCell> status_;
  std::unique_ptr<Worker> worker_;
};

// Whole seconds since the Unix epoch, 0 before it: the start of the shown activity.
std::uint64_t presence_start_time();

}  // namespace tavrin::presence
