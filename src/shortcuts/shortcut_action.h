#pragma once

#include "config/keybinds.h"

namespace tavrin::shortcuts {

// What a registered shortcut does when pressed.
enum class ShortcutAction { Capture, CloseOverlay, CopyUsername, CopyRawText };

ShortcutAction action_of(GlobalAction action);

}  // namespace tavrin::shortcuts
