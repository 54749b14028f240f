#pragma once
// The global bindings (close the overlay, copy the username, copy the raw text) are held
// only while the overlay is up. The rest of the time their keys belong to the application
// in front: Escape opens the game's menu, Ctrl+Shift+C copies in a terminal and
// Ctrl+Shift+R reloads a browser page.

#include <mutex>
#include <string>
#include <vector>

#include "platform/global_shortcuts.h"

namespace tavrin::shortcuts {

struct WidgetKey {
  platform::HotKey hotkey;
  // As written in the binding.
  std::string combo;
  platform::GlobalShortcuts::Handler handler;
};

class WidgetKeys {
 public:
  explicit WidgetKeys(platform::GlobalShortcuts& shortcuts) : shortcuts_(shortcuts) {}

  // The widget keys of a registration that has just taken them; they are given back at
  // once while the overlay is hidden.
  void adopt(std::vector<WidgetKey> keys);
  // Takes the keys again; a key another program took meanwhile is logged as a warning.
  void overlay_shown();
  void overlay_hidden();

 private:
  platform::GlobalShortcuts& shortcuts_;
  std::mutex mutex_;
  std::vector<WidgetKey> keys_;
  bool overlay_up_ = false;
};

}  // namespace tavrin::shortcuts
