/*
 * Turns a requested activity into a message fit for the presence worker and sends it. Text fields
 * are trimmed, cut and measured in characters, while the image address and join code are kept
 * whole or dropped. Details decide the outcome: without usable details the request becomes a
 * clear, whatever the other fields hold.
 */
#include "presence/presence_commands.h"

#include <algorithm>

#include "identity/identity.h"
#include "text/utf8.h"

namespace tavrin::presence {
namespace {

constexpr std::size_t presence_text_chars = 128;
constexpr std::size_t small_image_max_bytes = 256;
constexpr std::size_t join_code_max_bytes = 32;

bool is_ascii(std::string_view text) {
  // Plain char may be signed; without the cast, bytes from 0x80 up could be negative and pass.
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool is_ascii_alphanumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The slash after the host ends the host name, so a longer host that merely begins the same way is
// refused.
bool acceptable_small_image(std::string_view url) {
  const std::string prefix = "https://" + std::string(identity::discord_cdn_host) + "/icons/";
  return url.starts_with(prefix) && url.size() <= small_image_max_bytes && is_ascii(url);
}

bool acceptable_join_code(std::string_view code) {
  return !code.empty() && code.size() <= join_code_max_bytes &&
         std::all_of(code.begin(), code.end(), is_ascii_alphanumeric);
}

template <class Rule>
std::optional<std::string> kept_if(const std::optional<std::string>& value, Rule rule) {
  if (value && rule(*value)) return value;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> clip_presence_text(std::string_view text) {
  std::string clipped = text::take_chars(text::trim_white_space(text), presence_text_chars);
  std::size_t chars = 0;
  text::for_each_scalar(clipped, text::Malformed::Skip, [&](char32_t, std::string_view) { ++chars; });
  // Counts characters, not bytes: a lone "é" takes two bytes in UTF-8 but counts as one, so it
  // gives none.
  if (chars < 2) return std::nullopt;
  return clipped;
}

PresenceMessage clean_presence_update(const PresenceUpdate& update) {
  auto details = clip_presence_text(update.details);
  if (!details) return ClearPresence{};
  PresenceUpdate cleaned;
  cleaned.details = std::move(*details);
  // A name too short to keep becomes none, and the activity is still shown.
  if (update.name) cleaned.name = clip_presence_text(*update.name);
  cleaned.small_image = kept_if(update.small_image, acceptable_small_image);
  cleaned.join_code = kept_if(update.join_code, acceptable_join_code);
  return ShowPresence{std::move(cleaned)};
}

void set_presence(Presence& presence, const PresenceUpdate& update) { presence.send(clean_presence_update(update)); }

void clear_presence(Presence& presence) { presence.send(ClearPresence{}); }

void refresh_presence(Presence& presence) { presence.send(RefreshPresence{}); }

}  // namespace tavrin::presence
