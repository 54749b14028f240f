#pragma once
// System-wide key combinations: the desktop delivers a registered hot key's presses
// and releases to its handler on the main thread, whatever application is in front.

#include <functional>

#include "error/app_error.h"
#include "platform/hotkey.h"

namespace tavrin::platform {

enum class KeyState { Pressed, Released };

class GlobalShortcuts {
 public:
  using Handler = std::function<void(KeyState)>;

  virtual ~GlobalShortcuts() = default;
  // Gives back every hot key held so far.
  virtual void unregister_all() = 0;
  // Gives back one hot key; nothing happens when it is not held.
  virtual void unregister_hotkey(const HotKey& hotkey) = 0;
  // Takes the hot key system-wide. Fails (Runtime, with the system's reason) when the key
  // has no code on this keyboard or another program holds the combination. Holding the
  // keys down gives one press.
  virtual Result<void> register_hotkey(const HotKey& hotkey, Handler handler) = 0;
};

}  // namespace tavrin::platform
