#include "detect/pointed_name.h"

namespace tavrin::detect {

bool may_stand_for(const Candidate& first, const Candidate& other) {
  return other.bbox == first.bbox || other.centre_distance < first.centre_distance;
}

std::vector<LookupEntry> entries_for_the_pointed_name(const std::vector<LookupEntry>& entries,
                                                      const std::vector<Candidate>& candidates) {
  std::vector<LookupEntry> kept;
  if (candidates.empty()) return kept;
  for (const LookupEntry& entry : entries) {
    if (entry.candidate < candidates.size() && may_stand_for(candidates.front(), candidates[entry.candidate]))
      kept.push_back(entry);
  }
  return kept;
}

}  // namespace tavrin::detect
