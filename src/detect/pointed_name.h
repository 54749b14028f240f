#pragma once
// Which candidates the look-up may show a player for: those that may stand for the name
// under the cursor (`may_stand_for`) and that the cursor is on or beside (`is_pointed_at`),
// unless the region may have cut them (`may_be_cut_by_region`).

#include <vector>

#include "detect/lookup_entries.h"
#include "image/rgb_image.h"
#include "ocr/candidate.h"

namespace tavrin::detect {

// The entries whose candidate may stand for the first candidate and may not have been cut
// by `region` (the picture the candidates were read in), in their order.
std::vector<LookupEntry> entries_for_the_pointed_name(const std::vector<LookupEntry>& entries,
                                                      const std::vector<Candidate>& candidates, const RgbImage& region);

}  // namespace tavrin::detect
