#pragma once
// Which candidates the look-up may show a player for. A capture points at one name: the
// first candidate. A later one may stand in for it when it reads the same text (the same
// box: the glued form of a joined pair, the other form of a repaired line) or lies nearer
// the cursor; a neighbour's name or a rank line that happens to be somebody's account is
// never shown in place of the name pointed at, since a wrong player is worse than none.
// Nor is a name that the region may have cut: what is left of "Mango_Thorn37" is the
// whole name of another player.

#include <cstdint>
#include <vector>

#include "capture/rect.h"
#include "detect/lookup_names.h"
#include "ocr/candidate.h"

namespace tavrin::detect {

// `other` has the box of `first`, or its box is strictly nearer the cursor.
bool may_stand_for(const Candidate& first, const Candidate& other);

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
