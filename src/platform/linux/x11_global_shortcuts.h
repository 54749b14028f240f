#pragma once
// Global shortcuts on X11: a passive grab of each hot key on the root window, on a
// connection of its own, for every combination of the lock modifiers (Caps Lock, Num
// Lock, Scroll Lock) so that a lit lock key does not break the shortcut. Auto-repeat is
// made detectable, so a held key is one press. Events are read on the main loop.

#include <memory>
#include <mutex>
#include <vector>

#include "error/app_error.h"
#include "platform/global_shortcuts.h"

typedef struct _XDisplay Display;

namespace tavrin::platform::linux_desktop {

class X11GlobalShortcuts final : public GlobalShortcuts {
 public:
  // `display_name` empty: the server $DISPLAY names. Fails without a server.
  static Result<std::unique_ptr<X11GlobalShortcuts>> open(const std::string& display_name = {});
  ~X11GlobalShortcuts() override;
  X11GlobalShortcuts(const X11GlobalShortcuts&) = delete;
  X11GlobalShortcuts& operator=(const X11GlobalShortcuts&) = delete;

  void unregister_all() override;
  void unregister_hotkey(const HotKey& hotkey) override;
  Result<void> register_hotkey(const HotKey& hotkey, Handler handler) override;

  // Reads the pending events and calls the handlers (main loop; tests may call it).
  void dispatch_pending();

 private:
  struct Grab {
    int keycode = 0;
    unsigned int modifiers = 0;
    Handler handler;
    bool down = false;
  };

  X11GlobalShortcuts(Display* display, unsigned int lock_masks);
  void ungrab(const Grab& grab);
  std::vector<unsigned int> lock_variants() const;
  void schedule_dispatch();

  std::mutex mutex_;
  Display* display_;
  unsigned int lock_masks_;
  std::vector<Grab> grabs_;
  unsigned int watch_ = 0;
  unsigned int idle_ = 0;
};

// The X keysym of a key of the shortcut vocabulary ("A", "F12", "Space"); 0 for none.
unsigned long keysym_of(const std::string& key);

}  // namespace tavrin::platform::linux_desktop
