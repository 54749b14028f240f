#pragma once
// Links of the program's own schemes ("jix:") handed over by a launch. Every argument
// that is such a link becomes the current link and is announced to the pages as
// "deep-link://new-url" with a list holding that one URL; anything else is ignored.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event_emitter.h"

namespace tavrin::platform {

inline constexpr std::string_view deep_link_event = "deep-link://new-url";
// Longer arguments are not taken as links.
inline constexpr std::size_t max_deep_link_bytes = 4096;

class DeepLinks {
 public:
  DeepLinks(std::vector<std::string> schemes, EventEmitter& events);

  // Takes the links among a launch's arguments, in order. `announce` off records the
  // current link without an event (the program's own start).
  void handle_arguments(const std::vector<std::string>& args, bool announce = true);

  // The latest link as a one-element list, or none before any.
  std::optional<std::vector<std::string>> current() const;

  const std::vector<std::string>& schemes() const { return schemes_; }

  // Whether `text` is a URL of one of `schemes`: scheme ":" and at least one more byte,
  // no control bytes or blanks, valid UTF-8, at most max_deep_link_bytes long.
  static bool is_link_of(const std::vector<std::string>& schemes, std::string_view text);

 private:
  std::vector<std::string> schemes_;
  EventEmitter& events_;
  mutable std::mutex mutex_;
  std::optional<std::string> current_;
};

}  // namespace tavrin::platform
