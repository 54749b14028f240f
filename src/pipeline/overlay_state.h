#pragma once
// What the overlay shows of one capture: its stage and, when done, the result.

#include <string>
#include <variant>

#include "pipeline/capture_result.h"

namespace tavrin {

struct OverlayCapturing {
  bool operator==(const OverlayCapturing&) const = default;
};
struct OverlayAnalyzing {
  bool operator==(const OverlayAnalyzing&) const = default;
};
struct OverlayDone {
  CaptureResult result;
  bool operator==(const OverlayDone&) const = default;
};
struct OverlayError {
  // The user message of the error kind that ended the capture.
  std::string message;
  bool operator==(const OverlayError&) const = default;
};

using OverlayState = std::variant<OverlayCapturing, OverlayAnalyzing, OverlayDone, OverlayError>;

inline constexpr std::string_view overlay_state_event = "lumiro://overlay-state";

// Compact JSON, "stage" first: {"stage":"capturing"}, {"stage":"done","candidate":...,
// "alternates":[...],"user":...,"elapsedMs":...,"region":...}, {"stage":"error","message":...}.
std::string overlay_state_json(const OverlayState& state);

}  // namespace tavrin
