#pragma once
// One complete reading of the player name under the cursor: the region, the engine, the
// names and their ranking, and, with verification on, the platform look-up.

#include <cstdint>
#include <functional>
#include <memory>

#include "detect/lookup_client.h"
#include "error/app_error.h"
#include "ocr/paddle/engine_loader.h"
#include "pipeline/capture_result.h"
#include "pipeline/recognition.h"
#include "platform/screen_source.h"
#include "state/app_state.h"

namespace tavrin::pipeline {

using LookupClientFactory = std::function<Result<std::shared_ptr<LookupClient>>()>;

// Where the pass reads from. Every reference must outlive the passes that use it.
struct RecognitionSources {
  const platform::ScreenSource& screen;
  paddle::ModelSources models;
  // Builds the look-up client on first use; a failure means this capture goes on
  // without look-up and the next one tries again.
  LookupClientFactory make_lookup_client;
};

// Errors: Capture, NoDisplay, EmptyRegion (region), ModelMissing (engine), Recognition
// (models), NoUsername (no plausible name). Network failures never fail the pass.
Result<CaptureResult> recognize_at_cursor(const RecognitionSources& sources, AppState& state, std::int32_t x,
                                          std::int32_t y);

// The recognition pass over its sources and the state's engine, look-up and roster.
class RecognitionPass final : public Recognition {
 public:
  RecognitionPass(const RecognitionSources& sources, AppState& state) : sources_(sources), state_(state) {}

  Result<CaptureResult> recognize_at(std::int32_t x, std::int32_t y) override {
    return recognize_at_cursor(sources_, state_, x, y);
  }

 private:
  const RecognitionSources& sources_;
  AppState& state_;
};

}  // namespace tavrin::pipeline
