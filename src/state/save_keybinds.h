#pragma once

#include "config/keybinds.h"
#include "error/app_error.h"
#include "platform/folders.h"
#include "state/app_state.h"

namespace tavrin {

// Replaces the bindings held in the state, then writes keybinds.json. The new bindings
// stay in effect even when the file cannot be written; the error is returned.
Result<Keybinds> save_keybinds(AppState& state, const platform::Folders& folders, const Keybinds& keybinds);

}  // namespace tavrin
