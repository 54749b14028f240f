#pragma once
// Reading the names in a captured region: text detection, text recognition, name parsing
// and scoring, and the roster correction, in that order.

#include <string>
#include <vector>

#include "capture/geometry.h"
#include "capture/rgb_image.h"
#include "error/app_error.h"
#include "ocr/candidate.h"
#include "ocr/ocr_line.h"
#include "ocr/paddle/ocr_engine.h"

namespace tavrin::paddle {

struct RegionReading {
  // What the recogniser read, in box order.
  std::vector<OcrLine> lines;
  // The plausible names, best first; possibly empty.
  std::vector<Candidate> candidates;
};

// Reads `region` with the cursor at `cursor` (region pixels). `roster` is a copy of the
// game's current player list (empty for none). Recognition when a model fails;
// ModelMissing when the recogniser does not fit the charset.
Result<RegionReading> read_region(const OcrEngine& engine, const RgbImage& region, RegionPoint cursor,
                                  const std::vector<std::string>& roster);

}  // namespace tavrin::paddle
