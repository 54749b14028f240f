#pragma once
// A recognition whose every reading is given by the test.

#include <cstdint>
#include <functional>

#include "pipeline/recognition.h"

namespace tavrin::testing {

class ScriptedRecognition final : public pipeline::Recognition {
 public:
  using Pass = std::function<Result<CaptureResult>(std::int32_t x, std::int32_t y)>;

  explicit ScriptedRecognition(Pass pass) : pass_(std::move(pass)) {}

  Result<CaptureResult> recognize_at(std::int32_t x, std::int32_t y) override { return pass_(x, y); }

 private:
  Pass pass_;
};

}  // namespace tavrin::testing
