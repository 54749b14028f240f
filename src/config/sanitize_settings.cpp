/*
 * Brings a settings record within its limits by clamping numbers, cleaning alert texts and
 * dropping alerts that cannot be used. It reports no errors: the caller gets a usable record and
 * must compare it with the input to see what changed.
 */
#include "config/sanitize_settings.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "config/unicode_text.h"

namespace tavrin {
namespace {

constexpr std::size_t max_value_chars = 40;
constexpr std::size_t max_server_chars = 100;
constexpr std::size_t max_id_chars = 40;
constexpr std::size_t max_guild_id_chars = 20;
constexpr std::uint64_t min_dismiss_ms = 1500;
constexpr std::uint64_t max_dismiss_ms = 30000;

bool is_ascii_alnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_valid_id(std::string_view id) {
  return !id.empty() && id.size() <= max_id_chars &&
         std::all_of(id.begin(), id.end(), [](char c) { return is_ascii_alnum(c) || c == '-' || c == '_'; });
}

// An empty guild id passes, since all_of holds for an empty range.
bool is_valid_guild_id(std::string_view guild_id) {
  return guild_id.size() <= max_guild_id_chars && std::all_of(guild_id.begin(), guild_id.end(), is_digit);
}

// The limits depend on the kind: a Join value needs 3 to 20 ASCII letters, digits or underscores,
// a Punishment value just some text without control characters.
bool is_valid_value(AlertKind kind, std::string_view value) {
  switch (kind) {
    case AlertKind::Join:
      return value.size() >= 3 && value.size() <= 20 &&
             std::all_of(value.begin(), value.end(), [](char c) { return is_ascii_alnum(c) || c == '_'; });
    case AlertKind::Punishment:
      return !value.empty() && !unicode::contains_control(value);
  }
  return false;
}

// Trimmed again at the end: removing controls or cutting can leave blanks at an end, and a
// text that the next load would trim again was not normalised (each save would change it).
std::string trimmed(std::string_view text) { return std::string(unicode::trim_white_space(text)); }

// The alert with its texts trimmed and cut, or false when it is not valid.
bool normalise_alert(CustomAlert& alert) {
  // Controls are not removed from the value as they are from the server text, so a Punishment
  // value containing one is rejected later. The cut does not rescue a long Join value: 25 letters
  // stay 25 and fail the limit of 20.
  alert.value = trimmed(unicode::first_chars(unicode::trim_white_space(alert.value), max_value_chars));
  alert.server = trimmed(
      unicode::first_chars(unicode::without_controls(unicode::trim_white_space(alert.server)), max_server_chars));
  return is_valid_id(alert.id) && is_valid_guild_id(alert.guild_id) && is_valid_value(alert.kind, alert.value);
}

std::vector<CustomAlert> sanitize_alerts(std::vector<CustomAlert> alerts) {
  std::vector<CustomAlert> kept;
  std::unordered_set<std::string> ids;
  for (auto& alert : alerts) {
    // Counts kept alerts, so invalid or duplicate ones do not use up places.
    if (kept.size() == max_custom_alerts) break;
    if (!normalise_alert(alert)) continue;
    // Runs after validation, so an invalid alert does not reserve its id. Among valid alerts with
    // the same id, the first is kept.
    if (!ids.insert(alert.id).second) continue;
    kept.push_back(std::move(alert));
  }
  return kept;
}

// Zero is a value of its own and must bypass the clamp, which would turn it into 1500. Otherwise
// 200 becomes 1500 and 45000 becomes 30000.
std::uint64_t sanitize_dismiss_delay(std::uint64_t ms) {
  if (ms == 0) return 0;
  return std::clamp(ms, min_dismiss_ms, max_dismiss_ms);
}

}  // namespace

Settings sanitize_settings(Settings settings) {
  auto& behaviour = settings.behaviour;
  behaviour.ding_volume = std::min<std::uint8_t>(behaviour.ding_volume, 100);
  behaviour.alerts = sanitize_alerts(std::move(behaviour.alerts));
  // Capture settings in the input are replaced by the defaults, whatever they were.
  settings.capture = CaptureSettings{};
  behaviour.dismiss_after_ms = sanitize_dismiss_delay(behaviour.dismiss_after_ms);
  return settings;
}

}  // namespace tavrin
