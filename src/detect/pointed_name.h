#pragma once
// Which candidates the look-up may show a player for: those that may stand for the name
// under the cursor (`may_stand_for`), unless the region may have cut them: what is left of
// "Mango_Thorn37" is the whole name of another player.

#include <cstdint>
#include <vector>

#include "capture/rect.h"
#include "detect/lookup_names.h"
#include "ocr/candidate.h"

namespace tavrin::detect {

// The box reaches the left or right side of a region `region_width` pixels wide, or stops
// a pixel short of it (the detector's map fades at the border), so its text may go on
// past the region.
bool reaches_a_side(const Rect& box, std::uint32_t region_width);

// The entries whose candidate may stand for the first candidate and does not reach a side
// of the region, in their order.
std::vector<LookupEntry> entries_for_the_pointed_name(const std::vector<LookupEntry>& entries,
                                                      const std::vector<Candidate>& candidates,
                                                      std::uint32_t region_width);

}  // namespace tavrin::detect
