/*
 * Turns key grabs on the X root window into Pressed and Released calls to the handlers given at
 * registration. open() connects and works out which modifier bits are locks; registering grabs the
 * key once per lock combination and keeps an entry in grabs_, which dispatch_pending() matches
 * against incoming key events. The main loop gets there through a watch on the connection's
 * descriptor, or through a one-off idle call after requests that may have queued events. mutex_ is
 * held while grabs_ is searched or changed and released before handlers run.
 */
#include "platform/linux/x11_global_shortcuts.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <glib-unix.h>

#include <algorithm>
#include <map>

#include "platform/linux/x11_error_trap.h"
#include "runtime/panic.h"

namespace tavrin::platform::linux_desktop {
namespace {

const std::map<std::string, unsigned long>& named_keysyms() {
  static const std::map<std::string, unsigned long> names{
      {"Space", XK_space},
      {"Up", XK_Up},
      {"Down", XK_Down},
      {"Left", XK_Left},
      {"Right", XK_Right},
      {"Escape", XK_Escape},
      {"Enter", XK_Return},
      {"Tab", XK_Tab},
      {"Backspace", XK_BackSpace},
      {"Delete", XK_Delete},
      {"Insert", XK_Insert},
      {"Home", XK_Home},
      {"End", XK_End},
      {"PageUp", XK_Page_Up},
      {"PageDown", XK_Page_Down},
      {"Minus", XK_minus},
      {"Equal", XK_equal},
      {"Comma", XK_comma},
      {"Period", XK_period},
      {"Slash", XK_slash},
      {"Backslash", XK_backslash},
      {"Semicolon", XK_semicolon},
      {"Quote", XK_apostrophe},
      {"Backquote", XK_grave},
      {"BracketLeft", XK_bracketleft},
      {"BracketRight", XK_bracketright},
      {"PrintScreen", XK_Print},
      {"Pause", XK_Pause},
      {"ScrollLock", XK_Scroll_Lock},
  };
  return names;
}

// The modifier bit that carries `keysym` (Num Lock, Scroll Lock), 0 when none does.
unsigned int modifier_mask_of(Display* display, KeySym keysym) {
  KeyCode code = XKeysymToKeycode(display, keysym);
  // Unused slots of the modifier map hold 0, so a search for code 0 would match them and report a
  // wrong modifier.
  if (code == 0) return 0;
  XModifierKeymap* map = XGetModifierMapping(display);
  if (!map) return 0;
  unsigned int mask = 0;
  for (int modifier = 0; modifier < 8; ++modifier) {
    for (int k = 0; k < map->max_keypermod; ++k) {
      // The map is eight rows of max_keypermod codes, Shift first: Num Lock found in row 4 gives 1
      // << 4 = 16, which is Mod2Mask.
      if (map->modifiermap[modifier * map->max_keypermod + k] == code) mask |= 1u << modifier;
    }
  }
  XFreeModifiermap(map);
  return mask;
}

unsigned int x_modifiers(const HotKey& hotkey) {
  unsigned int mask = 0;
  if (hotkey.has(Modifier::Shift)) mask |= ShiftMask;
  if (hotkey.has(Modifier::Control)) mask |= ControlMask;
  if (hotkey.has(Modifier::Alt)) mask |= Mod1Mask;
  if (hotkey.has(Modifier::Super)) mask |= Mod4Mask;
  return mask;
}

// Event state also carries lock and pointer-button bits; masking with this leaves just the bits
// x_modifiers() can set. A modifier added there must be added here too, or its grabs would never
// match an event.
constexpr unsigned int real_modifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

}  // namespace

unsigned long keysym_of(const std::string& key) {
  // Letters map to the lower-case keysym: "C" gives XK_a + 2 = XK_c. A lone "F" ends here as a
  // letter.
  if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') return XK_a + (key[0] - 'A');
  if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') return XK_0 + (key[0] - '0');
  if (key.size() >= 2 && key[0] == 'F') {
    int number = std::atoi(key.c_str() + 1);
    // "F12" gives XK_F1 + 11; "F0" and "F25" fall through to the table, which lacks them, and end
    // as 0.
    if (number >= 1 && number <= 24) return XK_F1 + (number - 1);
  }
  if (key.starts_with("Numpad") && key.size() == 7) return XK_KP_0 + (key[6] - '0');
  auto found = named_keysyms().find(key);
  return found == named_keysyms().end() ? 0 : found->second;
}

Result<std::unique_ptr<X11GlobalShortcuts>> X11GlobalShortcuts::open(const std::string& display_name) {
  Display* display = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
  if (!display) return fail(AppError::runtime("cannot open the X display for global shortcuts"));
  Bool supported = False;
  // Without this a held key sends a release before each repeated press, which would clear the down
  // flag and count as a new press.
  XkbSetDetectableAutoRepeat(display, True, &supported);
  unsigned int locks = LockMask | modifier_mask_of(display, XK_Num_Lock) | modifier_mask_of(display, XK_Scroll_Lock);
  // A lock that shares a bit with a real modifier is not treated as a lock, since that bit must
  // still tell shortcuts apart.
  locks &= ~real_modifiers;
  return std::unique_ptr<X11GlobalShortcuts>(new X11GlobalShortcuts(display, locks));
}

X11GlobalShortcuts::X11GlobalShortcuts(Display* display, unsigned int lock_masks)
    : display_(display), lock_masks_(lock_masks) {
  XSelectInput(display_, DefaultRootWindow(display_), KeyPressMask | KeyReleaseMask);
  watch_ = g_unix_fd_add(
      ConnectionNumber(display_), G_IO_IN,
      [](int, GIOCondition, gpointer data) -> gboolean {
        auto* self = static_cast<X11GlobalShortcuts*>(data);
        runtime::run_guarded([&] { self->dispatch_pending(); });
        return G_SOURCE_CONTINUE;
      },
      this);
}

X11GlobalShortcuts::~X11GlobalShortcuts() {
  // Both sources hold a raw pointer to this object and use display_, so they are removed before
  // the connection closes.
  if (watch_) g_source_remove(watch_);
  if (idle_) g_source_remove(idle_);
  XCloseDisplay(display_);
}

std::vector<unsigned int> X11GlobalShortcuts::lock_variants() const {
  // Every subset of the lock bits.
  std::vector<unsigned int> variants;
  // Subtracting 1 and masking steps down through the subsets: for lock bits 18 (Caps Lock 2, Num
  // Lock 16) it yields 18, 16, 2 and 0. The empty subset comes last and ends the loop.
  for (unsigned int subset = lock_masks_;; subset = (subset - 1) & lock_masks_) {
    variants.push_back(subset);
    if (subset == 0) break;
  }
  return variants;
}

// Releases every lock variant that register_hotkey() grabbed. The callers hold mutex_ and have an
// X11ErrorTrap in place.
void X11GlobalShortcuts::ungrab(const Grab& grab) {
  Window root = DefaultRootWindow(display_);
  for (unsigned int locks : lock_variants()) XUngrabKey(display_, grab.keycode, grab.modifiers | locks, root);
}

void X11GlobalShortcuts::unregister_all() {
  std::lock_guard lock(mutex_);
  X11ErrorTrap trap(display_);
  for (const auto& grab : grabs_) ungrab(grab);
  grabs_.clear();
  (void)trap.sync_error();
  schedule_dispatch();
}

void X11GlobalShortcuts::unregister_hotkey(const HotKey& hotkey) {
  std::lock_guard lock(mutex_);
  KeySym keysym = keysym_of(hotkey.key);
  // Code 0 matches no entry, because register_hotkey() refuses such keys.
  KeyCode keycode = keysym ? XKeysymToKeycode(display_, keysym) : 0;
  const unsigned int modifiers = x_modifiers(hotkey);
  auto held = std::find_if(grabs_.begin(), grabs_.end(),
                           [&](const Grab& grab) { return grab.keycode == keycode && grab.modifiers == modifiers; });
  if (held == grabs_.end()) return;
  X11ErrorTrap trap(display_);
  ungrab(*held);
  grabs_.erase(held);
  (void)trap.sync_error();
  schedule_dispatch();
}

// Events read into Xlib's queue while waiting for a reply do not wake the descriptor
// watch: look at the queue once more from the main loop.
void X11GlobalShortcuts::schedule_dispatch() {
  if (idle_) return;
  idle_ = g_idle_add(
      [](gpointer data) -> gboolean {
        auto* self = static_cast<X11GlobalShortcuts*>(data);
        // Cleared first, so that a handler run below can schedule another pass and the destructor
        // does not remove a source that has ended.
        self->idle_ = 0;
        runtime::run_guarded([&] { self->dispatch_pending(); });
        return G_SOURCE_REMOVE;
      },
      this);
}

Result<void> X11GlobalShortcuts::register_hotkey(const HotKey& hotkey, Handler handler) {
  std::lock_guard lock(mutex_);
  KeySym keysym = keysym_of(hotkey.key);
  KeyCode keycode = keysym ? XKeysymToKeycode(display_, keysym) : 0;
  if (keycode == 0) return fail(AppError::runtime("the key " + hotkey.key + " has no code on this keyboard"));
  Grab grab{keycode, x_modifiers(hotkey), std::move(handler), false};
  X11ErrorTrap trap(display_);
  Window root = DefaultRootWindow(display_);
  for (unsigned int locks : lock_variants()) {
    XGrabKey(display_, keycode, grab.modifiers | locks, root, False, GrabModeAsync, GrabModeAsync);
  }
  // XGrabKey does not wait for the server, so a refusal shows only at this sync. Some variants may
  // have been granted by then; all are released, so that a failed registration holds nothing.
  if (auto error = trap.sync_error()) {
    ungrab(grab);
    (void)trap.sync_error();
    return fail(AppError::runtime("another program holds this combination (" + *error + ")"));
  }
  grabs_.push_back(std::move(grab));
  schedule_dispatch();
  return {};
}

void X11GlobalShortcuts::dispatch_pending() {
  std::vector<std::pair<Handler, KeyState>> calls;
  {
    std::lock_guard lock(mutex_);
    // Drained to the end: an event left in Xlib's queue would not wake the descriptor watch.
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type != KeyPress && event.type != KeyRelease) continue;
      unsigned int modifiers = event.xkey.state & real_modifiers;
      for (auto& grab : grabs_) {
        if (grab.keycode != static_cast<int>(event.xkey.keycode)) continue;
        if (event.type == KeyPress) {
          if (grab.modifiers != modifiers || grab.down) continue;
          grab.down = true;
          calls.emplace_back(grab.handler, KeyState::Pressed);
        } else if (grab.down) {
          // Modifiers are not compared on release, as they may be let go first: with Ctrl+A, A can
          // come up after Ctrl and must still end the press.
          grab.down = false;
          calls.emplace_back(grab.handler, KeyState::Released);
        }
      }
    }
  }
  // Called from copies and without the lock, so a handler may register or unregister shortcuts
  // without deadlock.
  for (auto& [handler, state] : calls) {
    if (handler) handler(state);
  }
}

}  // namespace tavrin::platform::linux_desktop
