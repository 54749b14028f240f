#pragma once
// The one-shot answer to a page's call: resolved with a JSON value or rejected with a
// text, exactly once. An answer that is dropped unanswered rejects the call, so a page
// never waits forever.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tavrin::commands {

enum class Outcome { Resolved, Rejected };

class Reply {
 public:
  // Receives the outcome and either the reply's compact JSON or the rejection text.
  using Sink = std::function<void(Outcome outcome, std::string body)>;

  explicit Reply(Sink sink);
  ~Reply();
  Reply(Reply&& other) noexcept;
  Reply& operator=(Reply&& other) noexcept;
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;

  void resolve(std::string compact_json);
  void reject(std::string text);
  bool answered() const { return !sink_; }

 private:
  void answer(Outcome outcome, std::string body);
  Sink sink_;
};

inline constexpr std::string_view unanswered_call_text = "the command ended without an answer";

}  // namespace tavrin::commands
