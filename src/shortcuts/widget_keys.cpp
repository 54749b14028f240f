/*
 * Registers and releases the held keys as the overlay comes and goes. One mutex covers both the
 * list and the overlay flag, so a new list cannot arrive halfway through a change.
 */
#include "shortcuts/widget_keys.h"

#include "diagnostics/log.h"

namespace tavrin::shortcuts {
namespace {

constexpr std::string_view log_target = "jix_lumiro_lib::shortcuts";

}  // namespace

void WidgetKeys::adopt(std::vector<WidgetKey> keys) {
  std::lock_guard lock(mutex_);
  keys_ = std::move(keys);
  // The caller has just registered these keys, so with the overlay up they are already in place.
  if (overlay_up_) return;
  for (const auto& key : keys_) shortcuts_.unregister_hotkey(key.hotkey);
}

void WidgetKeys::overlay_shown() {
  std::lock_guard lock(mutex_);
  // A repeated call must not register keys that are already held.
  if (overlay_up_) return;
  overlay_up_ = true;
  for (const auto& key : keys_) {
    if (auto taken = shortcuts_.register_hotkey(key.hotkey, key.handler); !taken) {
      diagnostics::warn(log_target, "could not register shortcut " + key.combo + ": " + taken.error().log_text());
    }
  }
}

void WidgetKeys::overlay_hidden() {
  std::lock_guard lock(mutex_);
  if (!overlay_up_) return;
  overlay_up_ = false;
  for (const auto& key : keys_) shortcuts_.unregister_hotkey(key.hotkey);
}

}  // namespace tavrin::shortcuts
