/*
 * Filters look-up entries by their candidate: each candidate is judged once against the first one
 * and the region, then the entries of those that passed are copied.
 */
#include "detect/pointed_name.h"

#include "detect/cut_by_region.h"
#include "ocr/stand_in.h"

namespace tavrin::detect {

std::vector<LookupEntry> entries_for_the_pointed_name(const std::vector<LookupEntry>& entries,
                                                      const std::vector<Candidate>& candidates,
                                                      const RgbImage& region) {
  std::vector<LookupEntry> kept;
  // candidates.front() below needs at least one candidate.
  if (candidates.empty()) return kept;
  std::vector<bool> may_be_shown;
  may_be_shown.reserve(candidates.size());
  for (const Candidate& candidate : candidates)
    may_be_shown.push_back(may_stand_for(candidates.front(), candidate) &&
                           is_pointed_at(candidate, region.width, region.height) &&
                           !may_be_cut_by_region(candidate.bbox, region));
  // The bounds test must precede the index into may_be_shown; an entry pointing past the list is
  // dropped.
  for (const LookupEntry& entry : entries)
    if (entry.candidate < candidates.size() && may_be_shown[entry.candidate]) kept.push_back(entry);
  return kept;
}

}  // namespace tavrin::detect
