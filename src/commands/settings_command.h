#pragma once
// update_settings: the whole settings record from the settings screens.

#include <functional>
#include <vector>

#include "commands/command_services.h"
#include "commands/dispatcher.h"
#include "config/settings.h"
#include "error/app_error.h"
#include "state/app_state.h"

namespace tavrin::commands {

struct SettingsServices {
  AppState& state;
  std::function<Settings(Settings)> sanitize;
  std::function<void(bool on)> set_debug_log;
  // Writes settings.json.
  std::function<Result<void>(const Settings&)> write;
  std::function<void()> register_shortcuts;
  std::function<void()> hide_overlay;
};

// In this order: the debug-log switch, the value in memory, the file, then (when
// capture was switched) the shortcuts and, for capture off, the overlay. A failed write
// rejects the call with the first two done and the last skipped.
Result<Settings> update_settings(const SettingsServices& services, Settings requested);

void add_settings_command(std::vector<CommandEntry>& table, const CommandServices& services);

}  // namespace tavrin::commands
