/*
 * Pins the JSON text that each overlay stage turns into. Whole strings are compared rather than
 * parsed values, so a renamed, reordered or missing field fails the test. One capture result is
 * filled in once and then changed step by step, first losing its player and then taking each
 * lookup outcome, so the later checks depend on the earlier changes.
 */
#include "pipeline/overlay_state.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace {

TEST(OverlayStateJson, StagesAndFieldOrder) {
  EXPECT_EQ(overlay_state_json(OverlayCapturing{}), R"({"stage":"capturing"})");
  EXPECT_EQ(overlay_state_json(OverlayAnalyzing{}), R"({"stage":"analyzing"})");
  EXPECT_EQ(overlay_state_json(OverlayError{"No username found near the cursor."}),
            R"({"stage":"error","message":"No username found near the cursor."})");

  CaptureResult result;
  // 0.125f is exact in binary but 0.82f is not: widened to double it would print as roughly
  // 0.81999999, so the expected 0.82 also checks that scores are written in short form.
  result.candidate = Candidate{"Robin", "R0bin", Rect{1, -2, 30, 40}, 0.125f, true, 0.82f};
  result.alternates = {Candidate{"R0bin", "R0bin", Rect{1, -2, 30, 40}, 0.125f, true, 0.47f}};
  // The missing avatar must appear as null, with its key kept.
  result.user = VerifiedUser{42, "Robin", "Robin", false, std::nullopt, "2015-01-01T00:00:00Z", true};
  result.elapsed_ms = 240;
  result.region = Rect{-300, 10, 300, 100};
  result.lookup = detect::LookupOutcome::Found;
  EXPECT_EQ(
      overlay_state_json(OverlayDone{result}),
      R"({"stage":"done","candidate":{"username":"Robin","raw":"R0bin","bbox":{"x":1,"y":-2,"width":30,"height":40},)"
      R"("centreDistance":0.125,"fromMention":true,"score":0.82},"alternates":[{"username":"R0bin","raw":"R0bin",)"
      R"("bbox":{"x":1,"y":-2,"width":30,"height":40},"centreDistance":0.125,"fromMention":true,"score":0.47}],)"
      R"("user":{"id":42,"name":"Robin","displayName":"Robin","hasVerifiedBadge":false,"avatarUrl":null,)"
      R"("created":"2015-01-01T00:00:00Z","isBanned":true},"elapsedMs":240,"region":{"x":-300,"y":10,"width":300,"height":100},)"
      R"("lookup":"found"})");
  // The key stays when there is no player, so a reader of the JSON can count on it being there.
  result.user.reset();
  EXPECT_NE(overlay_state_json(OverlayDone{result}).find(R"("user":null)"), std::string::npos);
  // Without a player the card tells why.
  const std::pair<detect::LookupOutcome, const char*> outcomes[] = {
      {detect::LookupOutcome::Off, R"("lookup":"off"})"},
      {detect::LookupOutcome::NoAccount, R"("lookup":"noAccount"})"},
      {detect::LookupOutcome::Unreachable, R"("lookup":"unreachable"})"},
  };
  for (const auto& [lookup, tail] : outcomes) {
    result.lookup = lookup;
    // Each tail includes the closing brace, so the comparison also proves that lookup is the last
    // field.
    const std::string json = overlay_state_json(OverlayDone{result});
    EXPECT_EQ(json.substr(json.size() - std::string(tail).size()), tail);
  }
}

}  // namespace
}  // namespace tavrin
