#pragma once
// The body of one capture, on a blocking-pool thread: open the overlay on the display
// under the cursor, announce the stages, read the name, and publish the outcome unless
// a newer press made it stale.

#include <string_view>

#include "pipeline/capture_context.h"
#include "pipeline/capture_trigger.h"

namespace tavrin::pipeline {

// What the overlay says for a capture over one of the program's own windows.
inline constexpr std::string_view own_window_message = "Tavrin doesn't read its own windows.";

void capture_job(CaptureContext& context, const CaptureRequest& request);

// Shows the overlay at the overlay-position setting on the display under (x, y).
Result<void> open_overlay(CaptureContext& context, const CaptureRequest& request);

// The list that replaces AppState's candidates: the chosen one first, then the
// alternates without any entry of the same name (ignoring ASCII case).
std::vector<Candidate> published_candidates(const CaptureResult& result);

}  // namespace tavrin::pipeline
