/*
 * Parses the read lines into ranked candidates, then corrects them against the roster. Ranking
 * must come first, since apply_roster judges every candidate against the one in front.
 */
#include "ocr/region_names.h"

#include "ocr/roster.h"
#include "ocr/username.h"

namespace tavrin {

std::vector<Candidate> names_in_region(const std::vector<OcrLine>& lines, std::uint32_t region_width,
                                       std::uint32_t region_height, RegionPoint cursor,
                                       const std::vector<std::string>& roster) {
  std::vector<Candidate> candidates = collect_candidates(name_entries(lines), region_width, region_height, cursor);
  apply_roster(candidates, roster);
  return candidates;
}

}  // namespace tavrin
