#pragma once
// The close-overlay hot keys are held only while the overlay is up. The rest of the time
// their keys (Escape by default) belong to the application in front, the game above all,
// where Escape opens the menu.

#include <mutex>
#include <string>
#include <vector>

#include "platform/global_shortcuts.h"

namespace tavrin::shortcuts {

struct CloseOverlayKey {
  platform::HotKey hotkey;
  // As written in the binding.
  std::string combo;
  platform::GlobalShortcuts::Handler handler;
};

class CloseOverlayKeys {
 public:
  explicit CloseOverlayKeys(platform::GlobalShortcuts& shortcuts) : shortcuts_(shortcuts) {}

  // The close-overlay keys of a registration that has just taken them; they are given
  // back at once while the overlay is hidden.
  void adopt(std::vector<CloseOverlayKey> keys);
  // Takes the keys again; a key another program took meanwhile is logged as a warning.
  void overlay_shown();
  void overlay_hidden();

 private:
  platform::GlobalShortcuts& shortcuts_;
  std::mutex mutex_;
  std::vector<CloseOverlayKey> keys_;
  bool overlay_up_ = false;
};

}  // namespace tavrin::shortcuts
