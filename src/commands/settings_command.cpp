/*
 * Takes a whole settings object from the page, cleans it, stores it and applies the changes that
 * need action at once. The entry decodes the JSON, and its Body calls update_settings with
 * callbacks that reach the log, the settings file and the desktop. The reply holds the settings as
 * stored.
 */
#include "commands/settings_command.h"

#include "commands/command_entry.h"
#include "config/sanitize_settings.h"
#include "config/settings_json.h"
#include "config/store.h"
#include "log_sinks/debug_log.h"

namespace tavrin::commands {
namespace {

tl::expected<Settings, std::string> decode_settings(const nlohmann::json& value) {
  if (!value.is_object()) return tl::unexpected(invalid_type(value, "struct Settings"));
  auto settings = read_settings(value.dump());
  // The rejection text is the error's payload when it has one, otherwise its log text.
  if (!settings)
    return tl::unexpected(settings.error().payload().empty() ? settings.error().log_text()
                                                             : settings.error().payload());
  return *settings;
}

SettingsServices settings_services(const CommandServices& services, AppState& state) {
  return {state,
          [](Settings s) { return sanitize_settings(std::move(s)); },
          [&services](bool on) { log_sinks::set_debug_log(services.folders, on); },
          [&services](const Settings& s) {
            return config::write_json_file(services.folders, config::settings_file_name, settings_to_json(s));
          },
          [&services] { (void)services.desktop.register_global_shortcuts(); },
          [&services] { services.desktop.hide_overlay(); }};
}

}  // namespace

Result<Settings> update_settings(const SettingsServices& services, Settings requested) {
  // An empty callback skips its step, here and below, except for `write`, which must be set.
  Settings next = services.sanitize ? services.sanitize(std::move(requested)) : std::move(requested);
  // Copied before set_settings replaces them, or the comparisons below would find no change.
  const BehaviourSettings stored = services.state.settings().behaviour;
  if (next.behaviour.debug_log != stored.debug_log && services.set_debug_log) {
    services.set_debug_log(next.behaviour.debug_log);
  }
  services.state.set_settings(next);
  if (auto written = services.write(next); !written) return fail(written.error());
  // Shortcuts are registered after the new settings are in the state, as the callback is given
  // none. Going from enabled to disabled registers and then hides the overlay; going back only
  // registers.
  if (next.behaviour.capture_enabled != stored.capture_enabled) {
    if (services.register_shortcuts) services.register_shortcuts();
    if (!next.behaviour.capture_enabled && services.hide_overlay) services.hide_overlay();
  }
  // Returns the sanitized settings, which may differ from those requested.
  return next;
}

void add_settings_command(std::vector<CommandEntry>& table, const CommandServices& services) {
  table.push_back(sync("update_settings", [&services](const CommandContext& context) -> Arg<Body> {
    // The desktop features work on the state the set-up step made.
    auto state_read = context.state(services.states.app, "features");
    if (!state_read) return rejection(state_read);
    auto state = std::move(*state_read);
    auto settings_read = context.args().record<Settings>("settings", decode_settings);
    if (!settings_read) return rejection(settings_read);
    auto settings = std::move(*settings_read);
    return Body([&services, state, settings]() -> Result<nlohmann::ordered_json> {
      auto stored = update_settings(settings_services(services, *state), settings);
      if (!stored) return fail(stored.error());
      return settings_to_json(*stored);
    });
  }));
}

}  // namespace tavrin::commands
