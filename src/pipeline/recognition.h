#pragma once
// The reading that a capture waits for: the player name under a point of the desktop.

#include <cstdint>

#include "error/app_error.h"
#include "pipeline/capture_result.h"

namespace tavrin::pipeline {

class Recognition {
 public:
  virtual ~Recognition() = default;
  // (x, y) in physical desktop pixels. Errors as the recognition pass gives them.
  virtual Result<CaptureResult> recognize_at(std::int32_t x, std::int32_t y) = 0;
};

}  // namespace tavrin::pipeline
