/*
 * Answers the two probe questions by running a test only when its cached answer is missing or
 * expired. A test that cannot be carried out counts as a no, and that no is cached like any other.
 */
#include "system/probe.h"

#include <array>
#include <string>

#include "system/sober_client.h"
#include "text/ascii_case.h"

namespace tavrin::system {
namespace {

constexpr std::array<std::string_view, 4> game_client_names{"robloxplayerbeta", "robloxplayer", "roblox",
                                                            "robloxplayerbeta.exe"};

}  // namespace

bool is_game_client_process(std::string_view name) {
  // Sober's names do not begin with any of the prefixes below, so they need their own check.
  if (names_sober(name)) return true;
  std::string lower = text::ascii_lower(name);
  for (auto prefix : game_client_names) {
    if (std::string_view(lower).starts_with(prefix)) return true;
  }
  return false;
}

bool Probe::screen_access() {
  return screen_access_.get_or_test(
      clock_, [this] { return test_screen_access(); },
      [](bool granted) { return granted ? screen_access_granted_lifetime : screen_access_refused_lifetime; });
}

bool Probe::test_screen_access() const {
  auto displays = screen_.displays();
  // A failed listing, an empty list and an unreadable first display all count as refused.
  if (!displays || displays->empty() || !displays->front()) return false;
  const DisplayInfo& first = *displays->front();
  // The rectangle starts at 0,0 and takes only the size from the display's bounds, not their
  // position.
  Rect whole{0, 0, first.bounds.width, first.bounds.height};
  return screen_.capture(first, whole).has_value();
}

bool Probe::game_running() {
  return game_running_.get_or_test(
      clock_, [this] { return walk_processes(); }, [](bool) { return game_running_lifetime; });
}

bool Probe::walk_processes() {
  auto table = processes_.process_names();
  if (!table) return false;
  for (const auto& names : *table) {
    for (const auto& name : names) {
      if (is_game_client_process(name)) return true;
    }
  }
  return false;
}

}  // namespace tavrin::system
