#pragma once
// The activity the main page wants Discord to show.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <tl/expected.hpp>

namespace tavrin::presence {

struct PresenceUpdate {
  std::optional<std::string> name{};
  std::string details{};
  std::optional<std::string> small_image{};
  std::optional<std::string> join_code{};

  bool operator==(const PresenceUpdate&) const = default;
};

// Reads the `update` argument of set_presence: an object with at most the keys name,
// details, smallImage and joinCode, `details` required, the others strings, null or
// absent. The failure is the reader's reason ("unknown field `x`, expected one of ...",
// "missing field `details`", "invalid type: ..., expected struct PresenceUpdate").
// A repeated key cannot be seen here, once the text is parsed: presence_update_from_text
// reports it.
tl::expected<PresenceUpdate, std::string> presence_update_from_json(const nlohmann::json& value);
// The same from JSON text, which also refuses a repeated key ("duplicate field `x`").
tl::expected<PresenceUpdate, std::string> presence_update_from_text(std::string_view text);

}  // namespace tavrin::presence
