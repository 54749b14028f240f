/*
 * Performs one reading in sequence: capture the region, obtain the engine, read the lines, pick
 * out the names, then choose one with or without a look-up. A failure in the steps up to the names
 * ends the pass with an error. The look-up step instead yields a choice with an outcome, so the
 * pass still returns a result when the client cannot be made.
 */
#include "pipeline/recognition_pass.h"

#include <chrono>

#include "capture/geometry.h"
#include "capture/region_capture.h"
#include "detect/player_choice.h"
#include "detect/reported_candidate.h"
#include "ocr/paddle/reader.h"
#include "ocr/region_names.h"

namespace tavrin::pipeline {
namespace {

detect::PlayerChoice choose_player(const RecognitionSources& sources, AppState& state,
                                   const std::vector<Candidate>& candidates, const RgbImage& region) {
  auto client = state.lookup.get_or_try_init(sources.make_lookup_client);
  // Handles both a failed factory and a null client; the candidates are then ranked without the
  // directory.
  if (!client || !*client) return detect::unverified_choice(candidates, detect::LookupOutcome::Unreachable);
  return detect::look_up_player(**client, candidates, region);
}

}  // namespace

Result<CaptureResult> recognize_at_cursor(const RecognitionSources& sources, AppState& state, std::int32_t x,
                                          std::int32_t y) {
  const auto start = std::chrono::steady_clock::now();
  const Settings settings = state.settings();

  // The screen is captured before the engine is requested, so a slow first load does not delay the
  // picture.
  auto captured = capture_region(sources.screen, settings.capture, x, y);
  if (!captured) return fail(captured.error());
  auto engine = paddle::ocr_engine(state.ocr_engine, sources.models);
  if (!engine) return fail(engine.error());

  // Desktop coordinates become region coordinates here, as the steps below work on the captured
  // image.
  const RegionPoint cursor = cursor_in_region(captured->region, x, y);
  auto lines = paddle::read_lines(**engine, captured->image, cursor);
  if (!lines) {
    // A recogniser that turned out not to fit its character list: not kept, so the next
    // capture loads the files again (and reports again while they stay broken).
    if (lines.error().kind() == ErrorKind::ModelMissing) state.ocr_engine.forget(*engine);
    return fail(lines.error());
  }
  const std::vector<Candidate> candidates =
      names_in_region(*lines, captured->image.width, captured->image.height, cursor, state.roster());
  // Leaves before the choice, so the code below can count on at least one candidate.
  if (candidates.empty()) return fail(AppError::no_username());

  // The factory is tested along with the setting because calling an empty std::function throws;
  // without either, the outcome is Off.
  detect::PlayerChoice choice = settings.behaviour.verify_with_roblox && sources.make_lookup_client
                                    ? choose_player(sources, state, candidates, captured->image)
                                    : detect::unverified_choice(candidates, detect::LookupOutcome::Off);

  CaptureResult result;
  // Must run before the next line moves the chosen candidate, whose name it reads.
  result.alternates = detect::pick_alternates(candidates, choice.chosen.username);
  result.candidate = std::move(choice.chosen);
  result.user = std::move(choice.user);
  result.lookup = choice.lookup;
  // Whole milliseconds, rounded down: 1234.9 ms is stored as 1234.
  result.elapsed_ms = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  result.region = captured->region;
  return result;
}

}  // namespace tavrin::pipeline
