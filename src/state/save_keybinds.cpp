/*
 * Puts new bindings into the state first and on disk second. It does not register hot keys again;
 * that takes a separate call.
 */
#include "state/save_keybinds.h"

#include "config/keybinds_json.h"
#include "config/store.h"

namespace tavrin {

Result<Keybinds> save_keybinds(AppState& state, const platform::Folders& folders, const Keybinds& keybinds) {
  state.set_keybinds(keybinds);
  auto saved = config::write_json_file(folders, config::keybinds_file_name, keybinds_to_json(keybinds));
  if (!saved) return fail(std::move(saved.error()));
  return keybinds;
}

}  // namespace tavrin
