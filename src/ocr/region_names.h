#pragma once
// The name rules over what the models read from a captured region: the lines parsed into
// possible names and ranked around the cursor, then corrected against the game's player
// list.

#include <cstdint>
#include <string>
#include <vector>

#include "capture/geometry.h"
#include "ocr/candidate.h"
#include "ocr/ocr_line.h"

namespace tavrin {

// The plausible names in `lines`, read from a region of `region_width` x `region_height`
// with the cursor at `cursor` (region pixels), best first; possibly empty. `roster` is a
// copy of the game's current player list (empty for none).
std::vector<Candidate> names_in_region(const std::vector<OcrLine>& lines, std::uint32_t region_width,
                                       std::uint32_t region_height, RegionPoint cursor,
                                       const std::vector<std::string>& roster);

}  // namespace tavrin
