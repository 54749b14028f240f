#include "commands/settings_command.h"

namespace tavrin::commands {

Result<Settings> update_settings(const SettingsServices& services, Settings requested) {
  Settings next = services.sanitize ? services.sanitize(std::move(requested)) : std::move(requested);
  const BehaviourSettings stored = services.state.settings().behaviour;
  if (next.behaviour.debug_log != stored.debug_log && services.set_debug_log) {
    services.set_debug_log(next.behaviour.debug_log);
  }
  services.state.set_settings(next);
  if (auto written = services.write(next); !written) return fail(written.error());
  if (next.behaviour.capture_enabled != stored.capture_enabled) {
    if (services.register_shortcuts) services.register_shortcuts();
    if (!next.behaviour.capture_enabled && services.hide_overlay) services.hide_overlay();
  }
  return next;
}

}  // namespace tavrin::commands
