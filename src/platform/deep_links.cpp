/*
 * Picks the program's own links out of a launch's arguments, keeps the latest and sends each one
 * to the pages. The filter runs first, so whatever is stored or emitted has passed the length,
 * character, UTF-8 and scheme checks. With several links in one launch each is announced in turn,
 * and the last stays current.
 */
#include "platform/deep_links.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "text/utf8.h"

namespace tavrin::platform {
namespace {

constexpr std::string_view page_labels[] = {"main", "overlay", "panel"};

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  // The size test must come first: std::equal reads as many bytes of `b` as `a` has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

DeepLinks::DeepLinks(std::vector<std::string> schemes, EventEmitter& events)
    : schemes_(std::move(schemes)), events_(events) {}

bool DeepLinks::is_link_of(const std::vector<std::string>& schemes, std::string_view text) {
  if (text.size() > max_deep_link_bytes) return false;
  auto colon = text.find(':');
  // Something must follow the colon: "jix:" has it at 3 and size 4, so it is refused, while
  // "jix:a" passes.
  if (colon == std::string_view::npos || colon + 1 >= text.size()) return false;
  if (std::any_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; })) {
    return false;
  }
  // A link is text: bytes that are not UTF-8 are no link of ours (and could not be sent to a page).
  if (!tavrin::text::is_valid_utf8(text)) return false;
  std::string_view scheme = text.substr(0, colon);
  return std::any_of(schemes.begin(), schemes.end(),
                     [&](const std::string& s) { return equal_ignoring_case(s, scheme); });
}

void DeepLinks::handle_arguments(const std::vector<std::string>& args, bool announce) {
  for (const std::string& arg : args) {
    if (!is_link_of(schemes_, arg)) continue;
    {
      // The lock covers the store only, so an emitter may call current() without a deadlock.
      std::lock_guard lock(mutex_);
      current_ = arg;
    }
    if (!announce) continue;
    std::string payload = nlohmann::json::array({arg}).dump();
    for (std::string_view label : page_labels) events_.emit_to(label, deep_link_event, payload);
  }
}

std::optional<std::vector<std::string>> DeepLinks::current() const {
  std::lock_guard lock(mutex_);
  if (!current_) return std::nullopt;
  return std::vector<std::string>{*current_};
}

}  // namespace tavrin::platform
