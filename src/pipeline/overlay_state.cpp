#include "pipeline/overlay_state.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

namespace tavrin {
namespace {

using Json = nlohmann::ordered_json;

// A 32-bit float in its shortest form (0.82, not 0.8199999928474426).
Json float_number(float value) {
  if (!std::isfinite(value)) return nullptr;
  char text[32];
  auto end = std::to_chars(std::begin(text), std::end(text), value).ptr;
  return Json::parse(std::string(text, end));
}

Json rect_json(const Rect& rect) {
  return Json{{"x", rect.x}, {"y", rect.y}, {"width", rect.width}, {"height", rect.height}};
}

Json candidate_json(const Candidate& candidate) {
  return Json{{"username", candidate.username},
              {"raw", candidate.raw},
              {"bbox", rect_json(candidate.bbox)},
              {"centreDistance", float_number(candidate.centre_distance)},
              {"fromMention", candidate.from_mention},
              {"score", float_number(candidate.score)}};
}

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

struct StageJson {
  Json operator()(const OverlayCapturing&) const { return Json{{"stage", "capturing"}}; }
  Json operator()(const OverlayAnalyzing&) const { return Json{{"stage", "analyzing"}}; }
  Json operator()(const OverlayDone& done) const {
    Json alternates = Json::array();
    for (const Candidate& alternate : done.result.alternates) alternates.push_back(candidate_json(alternate));
    return Json{{"stage", "done"},
                {"candidate", candidate_json(done.result.candidate)},
                {"alternates", std::move(alternates)},
                {"user", user_json(done.result.user)},
                {"elapsedMs", done.result.elapsed_ms},
                {"region", rect_json(done.result.region)}};
  }
  Json operator()(const OverlayError& error) const { return Json{{"stage", "error"}, {"message", error.message}}; }
};

}  // namespace

std::string overlay_state_json(const OverlayState& state) {
  return std::visit(StageJson{}, state).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace tavrin
