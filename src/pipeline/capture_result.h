#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "detect/lookup_outcome.h"
#include "detect/verified_user.h"
#include "image/rect.h"
#include "ocr/candidate.h"

namespace tavrin {

// The outcome of one successful reading under the cursor.
struct CaptureResult {
  Candidate candidate;
  // Other names seen in the same region, best first; at most four.
  std::vector<Candidate> alternates;
  // None when verification is off or no name resolved.
  std::optional<VerifiedUser> user;
  // From the start of the pass to the assembled result, engine load and network included.
  std::uint64_t elapsed_ms = 0;
  // The captured area, in physical desktop pixels.
  Rect region;
  // Whether the name was looked up and what the directory said.
  detect::LookupOutcome lookup = detect::LookupOutcome::Off;

  bool operator==(const CaptureResult&) const = default;
};

}  // namespace tavrin
