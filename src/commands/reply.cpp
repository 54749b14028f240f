/*
 * Delivers one answer per call by using sink_ both as the callback and as the mark of a call still
 * open.
 */
#include "commands/reply.h"

#include <utility>

#include "runtime/panic.h"

namespace tavrin::commands {

Reply::Reply(Sink sink) : sink_(std::move(sink)) {}

Reply::~Reply() {
  if (sink_) answer(Outcome::Rejected, std::string(unanswered_call_text));
}

// exchange empties the source for certain; a plain move may leave its function set, and its
// destructor would then reject the call.
Reply::Reply(Reply&& other) noexcept : sink_(std::exchange(other.sink_, nullptr)) {}

Reply& Reply::operator=(Reply&& other) noexcept {
  if (this != &other) {
    if (sink_) answer(Outcome::Rejected, std::string(unanswered_call_text));
    sink_ = std::exchange(other.sink_, nullptr);
  }
  return *this;
}

void Reply::resolve(std::string compact_json) { answer(Outcome::Resolved, std::move(compact_json)); }

void Reply::reject(std::string text) { answer(Outcome::Rejected, std::move(text)); }

void Reply::answer(Outcome outcome, std::string body) {
  // Emptied before the call, so a second answer, even from inside the sink, does nothing.
  Sink sink = std::exchange(sink_, nullptr);
  if (!sink) return;
  runtime::run_guarded([&] { sink(outcome, std::move(body)); });
}

}  // namespace tavrin::commands
