#pragma once
// The events the pages send each other through the framework's event commands, and
// between which windows. Every other name is refused from a page: the events the native
// side sends (deep links, overlay state, history, concealment, progress channels, window
// changes) reach the pages from the native side alone.

#include <string_view>
#include <vector>

namespace tavrin::app_config {

// The names are the program's own constants, which outlive the table.
struct PageEventRoute {
  std::string_view event;
  std::string_view from_window;
  std::string_view to_window;
};

class PageEventTable {
 public:
  PageEventTable() = default;
  explicit PageEventTable(std::vector<PageEventRoute> routes) : routes_(std::move(routes)) {}

  bool allows(std::string_view from_window, std::string_view event, std::string_view to_window) const;
  // The windows that `from_window` may send `event` to, in the table's order.
  std::vector<std::string_view> targets(std::string_view from_window, std::string_view event) const;

 private:
  std::vector<PageEventRoute> routes_;
};

// The overlay asks the main window to open the player it shows ("jix://open-player") and
// hands it the outcome of each of its submissions for the inbox ("jix://overlay-outcome").
PageEventTable default_page_events();

}  // namespace tavrin::app_config
