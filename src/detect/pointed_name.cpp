#include "detect/pointed_name.h"

#include "ocr/stand_in.h"

namespace tavrin::detect {

bool reaches_a_side(const Rect& box, std::uint32_t region_width) {
  constexpr std::int64_t short_of_the_side = 1;
  const std::int64_t right = std::int64_t{box.x} + box.width;
  return box.x <= short_of_the_side || right >= std::int64_t{region_width} - short_of_the_side;
}

std::vector<LookupEntry> entries_for_the_pointed_name(const std::vector<LookupEntry>& entries,
                                                      const std::vector<Candidate>& candidates,
                                                      std::uint32_t region_width) {
  std::vector<LookupEntry> kept;
  if (candidates.empty()) return kept;
  for (const LookupEntry& entry : entries) {
    if (entry.candidate >= candidates.size()) continue;
    const Candidate& candidate = candidates[entry.candidate];
    if (may_stand_for(candidates.front(), candidate) && !reaches_a_side(candidate.bbox, region_width))
      kept.push_back(entry);
  }
  return kept;
}

}  // namespace tavrin::detect
