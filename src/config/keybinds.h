#pragma once
// The capture shortcuts and the shortcuts of the three overlay actions.

#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// The system on which a capture binding is registered.
enum class Platform { Any, Windows, Macos };

enum class GlobalAction { CloseOverlay, CopyUsername, CopyRawText };

struct CaptureKeybind {
  // "capture-default" for the default binding, "kb_<n>" for bindings added later.
  std::string id;
  // In the global-shortcut syntax, such as "CommandOrControl+Shift+X"; empty means unbound.
  std::string combo;
  bool is_primary = false;
  // The user's label for the binding.
  std::string name;
  Platform platform = Platform::Any;

  bool operator==(const CaptureKeybind&) const = default;
};

struct GlobalKeybind {
  GlobalAction action = GlobalAction::CloseOverlay;
  // Empty means unbound.
  std::string combo;

  bool operator==(const GlobalKeybind&) const = default;
};

struct Keybinds {
  std::vector<CaptureKeybind> capture;
  std::vector<GlobalKeybind> global;

  bool operator==(const Keybinds&) const = default;
};

// The value used when keybinds.json is missing or unreadable.
Keybinds default_keybinds();

// The combination an action gets by default, also used when start-up adds an action
// missing from the list.
std::string_view default_combo(GlobalAction action);

}  // namespace tavrin
