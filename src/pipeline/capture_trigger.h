#pragma once
// The single entry of the name-reading pipeline, called by the capture shortcut and the
// run_capture command. It never waits for the capture and reports nothing back.

#include <cstdint>
#include <memory>

#include "pipeline/capture_context.h"

namespace tavrin::pipeline {

// What an accepted press hands to its job. Coordinates are physical desktop pixels.
struct CaptureRequest {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint64_t ticket = 0;

  bool operator==(const CaptureRequest&) const = default;
};

// Checks the capture setting and the repeat guard; an accepted press reads the cursor,
// records whether the game is in front, resets the conceal state, takes a new ticket
// and starts the capture job on the blocking pool.
void request_capture(const std::shared_ptr<CaptureContext>& context);

}  // namespace tavrin::pipeline
