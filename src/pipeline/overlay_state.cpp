/*
 * Serialises an overlay state to JSON text. overlay_state_json visits the variant with StageJson,
 * whose overload for a finished capture builds the nested objects through the helpers above it.
 */
#include "pipeline/overlay_state.h"

#include <nlohmann/json.hpp>

#include "capture/display_info_json.h"
#include "ocr/candidate_json.h"

namespace tavrin {
namespace {

using Json = nlohmann::ordered_json;

// A missing text is written as null, so the key is present either way.
Json optional_text(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

Json user_json(const std::optional<VerifiedUser>& user) {
  if (!user) return nullptr;
  return Json{{"id", user->id},
              {"name", user->name},
              {"displayName", user->display_name},
              {"hasVerifiedBadge", user->has_verified_badge},
              {"avatarUrl", optional_text(user->avatar_url)},
              {"created", optional_text(user->created)},
              {"isBanned", user->is_banned}};
}

const char* lookup_name(detect::LookupOutcome lookup) {
  switch (lookup) {
    case detect::LookupOutcome::Off:
      return "off";
    case detect::LookupOutcome::Found:
      return "found";
    case detect::LookupOutcome::NoAccount:
      return "noAccount";
    case detect::LookupOutcome::Unreachable:
      return "unreachable";
  }
  // Covers a value outside the cases above, so the function returns a valid string for it too.
  return "off";
}

// std::visit needs an overload for each alternative of OverlayState, so a new state without one
// here does not compile.
struct StageJson {
  Json operator()(const OverlayCapturing&) const { return Json{{"stage", "capturing"}}; }
  Json operator()(const OverlayAnalyzing&) const { return Json{{"stage", "analyzing"}}; }
  Json operator()(const OverlayDone& done) const {
    // Created explicitly as an array so that no alternates gives [] and not null.
    Json alternates = Json::array();
    for (const Candidate& alternate : done.result.alternates) alternates.push_back(candidate_json(alternate));
    // The ordered JSON type keeps the keys as inserted, which is what puts "stage" first.
    return Json{{"stage", "done"},
                {"candidate", candidate_json(done.result.candidate)},
                {"alternates", std::move(alternates)},
                {"user", user_json(done.result.user)},
                {"elapsedMs", done.result.elapsed_ms},
                {"region", rect_json(done.result.region)},
                {"lookup", lookup_name(done.result.lookup)}};
  }
  Json operator()(const OverlayError& error) const { return Json{{"stage", "error"}, {"message", error.message}}; }
};

}  // namespace

// An indent of -1 gives one compact line and non-ASCII text is left unescaped. The replace handler
// puts U+FFFD in place of invalid UTF-8, where the default handler would throw.
std::string overlay_state_json(const OverlayState& state) {
  return std::visit(StageJson{}, state).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace tavrin
