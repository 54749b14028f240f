/*
 * Decides whether a combination is taken, edits the caller's bindings in place and checks labels.
 * Nothing is saved here: the callers pass a copy and store it themselves.
 */
#include "commands/keybind_rules.h"

#include <algorithm>

#include "text/ascii_case.h"
#include "text/utf8.h"

namespace tavrin::commands {
namespace {

const CaptureKeybind* find_capture(const Keybinds& keybinds, const std::string& id) {
  for (const auto& binding : keybinds.capture) {
    if (binding.id == id) return &binding;
  }
  return nullptr;
}

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

}  // namespace

bool combo_in_use(const Keybinds& keybinds, std::string_view combo, const std::optional<std::string>& edited_id) {
  // A binding that is new or not found counts as Any, which collides with every platform.
  Platform edited_platform = Platform::Any;
  if (edited_id) {
    if (const auto* edited = find_capture(keybinds, *edited_id)) edited_platform = edited->platform;
  }
  for (const auto& binding : keybinds.capture) {
    if (edited_id && binding.id == *edited_id) continue;
    bool collides =
        binding.platform == edited_platform || binding.platform == Platform::Any || edited_platform == Platform::Any;
    // An empty combo means unbound, so two unbound entries do not collide.
    if (collides && !binding.combo.empty() && text::equal_ignoring_ascii_case(binding.combo, combo)) return true;
  }
  for (const auto& binding : keybinds.global) {
    if (!binding.combo.empty() && text::equal_ignoring_ascii_case(binding.combo, combo)) return true;
  }
  return false;
}

void add_capture_keybind(Keybinds& keybinds, const std::optional<std::string>& id, const std::string& combo) {
  if (id) {
    // An id that matches nothing falls through to the append below, where the binding gets a
    // generated id, not this one.
    for (auto& binding : keybinds.capture) {
      if (binding.id == *id) {
        binding.combo = combo;
        return;
      }
    }
  }
  CaptureKeybind added;
  added.id = next_keybind_id(keybinds.capture);
  added.combo = combo;
  // Read before push_back, while empty() still tells whether this is the first binding.
  added.is_primary = keybinds.capture.empty();
  added.platform = Platform::Any;
  keybinds.capture.push_back(std::move(added));
}

void set_global_combo(Keybinds& keybinds, GlobalAction action, const std::string& combo) {
  for (auto& binding : keybinds.global) {
    if (binding.action == action) {
      binding.combo = combo;
      return;
    }
  }
  keybinds.global.push_back({action, combo});
}

Result<void> check_label(std::string_view name) {
  std::size_t chars = 0;
  bool control = false;
  text::for_each_scalar(name, text::Malformed::Skip, [&](char32_t c, std::string_view) {
    ++chars;
    control = control || is_control(c);
  });
  // The limit here is wider than the stored length: a name of 60 characters passes and
  // stored_label cuts it to 40.
  if (chars > label_accepted_chars || control) return fail(AppError::runtime("that name is not valid"));
  return {};
}

std::string stored_label(std::string_view name) {
  // Trimming first keeps leading spaces from using up the 40 characters.
  return text::take_chars(text::trim_white_space(name), label_stored_chars);
}

}  // namespace tavrin::commands
