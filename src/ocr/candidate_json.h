#pragma once
// The JSON form of a candidate, as the overlay and the main page read it:
// {"username", "raw", "bbox": {x, y, width, height}, "centreDistance", "fromMention", "score"},
// the two floats in their shortest form (0.82, 1.0).

#include <nlohmann/json.hpp>

#include "ocr/candidate.h"

namespace tavrin {

nlohmann::ordered_json candidate_json(const Candidate& candidate);

}  // namespace tavrin
