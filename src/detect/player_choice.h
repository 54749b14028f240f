#pragma once
// Step from the ranked candidates to the reported one: look the best names up, take the
// first that resolved under the platform's spelling among the readings of the name under
// the cursor, and verify its account.

#include <optional>
#include <vector>

#include "detect/lookup_client.h"
#include "detect/lookup_outcome.h"
#include "detect/verified_user.h"
#include "image/rgb_image.h"
#include "ocr/candidate.h"

namespace tavrin::detect {

struct PlayerChoice {
  Candidate chosen;
  std::optional<VerifiedUser> user;
  LookupOutcome lookup = LookupOutcome::Off;
};

// The first candidate unchanged and no player: verification off, no client, nothing
// resolved; `lookup` says which. `candidates` must not be empty.
PlayerChoice unverified_choice(const std::vector<Candidate>& candidates, LookupOutcome lookup);

// `region` is the capture region the candidates were read in. Never fails: every network
// failure (Unreachable), and a name under the cursor that resolves to no account or may
// be cut by the region (NoAccount), ends in `unverified_choice`. `candidates` must not be
// empty.
PlayerChoice look_up_player(LookupClient& client, const std::vector<Candidate>& candidates, const RgbImage& region);

}  // namespace tavrin::detect
