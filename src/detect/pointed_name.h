#pragma once
// Which candidates the look-up may show a player for. A capture points at one name: the
// first candidate. A later one may stand in for it when it reads the same text (the same
// box: the glued form of a joined pair, the other form of a repaired line) or lies nearer
// the cursor; a neighbour's name or a rank line that happens to be somebody's account is
// never shown in place of the name pointed at, since a wrong player is worse than none.

#include <vector>

#include "detect/lookup_names.h"
#include "ocr/candidate.h"

namespace tavrin::detect {

// `other` has the box of `first`, or its box is strictly nearer the cursor.
bool may_stand_for(const Candidate& first, const Candidate& other);

// The entries whose candidate may stand for the first candidate, in their order.
std::vector<LookupEntry> entries_for_the_pointed_name(const std::vector<LookupEntry>& entries,
                                                      const std::vector<Candidate>& candidates);

}  // namespace tavrin::detect
