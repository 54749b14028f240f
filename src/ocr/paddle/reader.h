#pragma once
// Reading the text in a captured region with the two models: text detection, then text
// recognition in each box found. What the lines say is for the name rules (ocr/region_names.h).

#include <vector>

#include "capture/geometry.h"
#include "error/app_error.h"
#include "image/rgb_image.h"
#include "ocr/ocr_line.h"
#include "ocr/paddle/ocr_engine.h"

namespace tavrin::paddle {

// What the recogniser read in `region`, in box order, with the cursor at `cursor`
// (region pixels): when the detector finds no text there, it looks once more at a
// smaller enlargement for the line under it. Recognition when a model fails; ModelMissing
// when the recogniser does not fit the charset.
Result<std::vector<OcrLine>> read_lines(const OcrEngine& engine, const RgbImage& region, RegionPoint cursor);

}  // namespace tavrin::paddle
