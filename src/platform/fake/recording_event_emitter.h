/*
 * Copies each emitted event into a list in call order and hands out copies of that list. One mutex
 * guards both directions, so a test can read while other threads still emit.
 */
#pragma once
// An in-process EventEmitter for tests: it keeps every event it is given.

#include <mutex>
#include <string>
#include <vector>

#include "platform/event_emitter.h"

namespace tavrin::platform::fake {

struct EmittedEvent {
  std::string window_label;
  std::string event;
  std::string json_payload;

  bool operator==(const EmittedEvent&) const = default;
};

class RecordingEventEmitter final : public EventEmitter {
 public:
  void emit_to(std::string_view window_label, std::string_view event, std::string json_payload) override {
    std::lock_guard lock(mutex_);
    // The label and name arrive as views that may not outlive this call, so they are copied into
    // strings of their own.
    events_.push_back({std::string(window_label), std::string(event), std::move(json_payload)});
  }

  std::vector<EmittedEvent> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<EmittedEvent> events_;
};

}  // namespace tavrin::platform::fake
