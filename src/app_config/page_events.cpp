/*
 * Answers which window may send which event to which other window, from a list of routes in which
 * anything unlisted is refused.
 */
#include "app_config/page_events.h"

#include <algorithm>

namespace tavrin::app_config {

// All three names must match exactly, and routes run one way: overlay to main does not permit main
// to overlay.
bool PageEventTable::allows(std::string_view from_window, std::string_view event, std::string_view to_window) const {
  return std::any_of(routes_.begin(), routes_.end(), [&](const PageEventRoute& route) {
    return route.event == event && route.from_window == from_window && route.to_window == to_window;
  });
}

std::vector<std::string_view> PageEventTable::targets(std::string_view from_window, std::string_view event) const {
  std::vector<std::string_view> windows;
  for (const auto& route : routes_) {
    if (route.event == event && route.from_window == from_window) windows.push_back(route.to_window);
  }
  return windows;
}

PageEventTable default_page_events() {
  return PageEventTable({{"jix://open-player", "overlay", "main"}, {"jix://overlay-outcome", "overlay", "main"}});
}

}  // namespace tavrin::app_config
