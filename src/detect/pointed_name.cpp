#include "detect/pointed_name.h"

#include "detect/cut_by_region.h"
#include "ocr/stand_in.h"

namespace tavrin::detect {

std::vector<LookupEntry> entries_for_the_pointed_name(const std::vector<LookupEntry>& entries,
                                                      const std::vector<Candidate>& candidates,
                                                      const RgbImage& region) {
  std::vector<LookupEntry> kept;
  if (candidates.empty()) return kept;
  for (const LookupEntry& entry : entries) {
    if (entry.candidate >= candidates.size()) continue;
    const Candidate& candidate = candidates[entry.candidate];
    if (may_stand_for(candidates.front(), candidate) && !may_be_cut_by_region(candidate.bbox, region))
      kept.push_back(entry);
  }
  return kept;
}

}  // namespace tavrin::detect
