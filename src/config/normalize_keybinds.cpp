/*
 * Repairs a loaded set of bindings in three independent steps and returns it, leaving valid
 * bindings as they were.
 */
#include "config/normalize_keybinds.h"

#include <algorithm>
#include <unordered_set>

namespace tavrin {
namespace {

bool carries_id(const std::vector<CaptureKeybind>& capture, const std::string& id) {
  return std::any_of(capture.begin(), capture.end(), [&](const CaptureKeybind& binding) { return binding.id == id; });
}

// The first holder of an id keeps it. The new id is sought against the whole list, later bindings
// included: for kb_1, kb_1, kb_2 the second becomes kb_3, and the last keeps kb_2.
void make_ids_unique(std::vector<CaptureKeybind>& capture) {
  std::unordered_set<std::string> seen;
  for (auto& binding : capture) {
    if (seen.contains(binding.id)) binding.id = next_keybind_id(capture);
    seen.insert(binding.id);
  }
}

// The first flagged binding wins, so flags false, true, true become false, true, false. With none
// flagged, the first binding is made primary.
void keep_one_primary(std::vector<CaptureKeybind>& capture) {
  if (capture.empty()) return;
  auto primary = std::find_if(capture.begin(), capture.end(), [](const CaptureKeybind& b) { return b.is_primary; });
  if (primary == capture.end()) primary = capture.begin();
  for (auto it = capture.begin(); it != capture.end(); ++it) it->is_primary = it == primary;
}

// An action already listed is left alone, even with an empty combo, so a shortcut the user unbound
// does not come back.
void add_missing_actions(std::vector<GlobalKeybind>& global) {
  for (GlobalAction action : {GlobalAction::CloseOverlay, GlobalAction::CopyUsername, GlobalAction::CopyRawText}) {
    bool present =
        std::any_of(global.begin(), global.end(), [&](const GlobalKeybind& b) { return b.action == action; });
    if (!present) global.push_back({action, std::string(default_combo(action))});
  }
}

}  // namespace

std::string next_keybind_id(const std::vector<CaptureKeybind>& capture) {
  for (std::size_t n = 1;; ++n) {
    std::string id = "kb_" + std::to_string(n);
    if (!carries_id(capture, id)) return id;
  }
}

Keybinds normalize_keybinds(Keybinds keybinds) {
  make_ids_unique(keybinds.capture);
  keep_one_primary(keybinds.capture);
  add_missing_actions(keybinds.global);
  return keybinds;
}

}  // namespace tavrin
