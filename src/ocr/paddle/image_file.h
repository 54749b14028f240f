#pragma once
// Picture files for tools and tests (the program itself reads the screen, not files).

#include <filesystem>

#include "error/app_error.h"
#include "image/rgb_image.h"

namespace tavrin::paddle {

// A PNG (or any format the decoder knows) as 8-bit RGB; Runtime with the decoder's reason.
Result<RgbImage> load_rgb_image(const std::filesystem::path& file);

}  // namespace tavrin::paddle
