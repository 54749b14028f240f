#pragma once
// Start-up shaping of the loaded key bindings, in memory only: unique capture ids,
// exactly one primary capture binding, and every global action present.

#include <string>
#include <vector>

#include "config/keybinds.h"

namespace tavrin {

// "kb_<n>" with the lowest n >= 1 that no binding of the list carries.
std::string next_keybind_id(const std::vector<CaptureKeybind>& capture);

Keybinds normalize_keybinds(Keybinds keybinds);

}  // namespace tavrin
