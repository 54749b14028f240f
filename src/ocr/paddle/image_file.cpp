/*
 * Decodes a picture file into an RgbImage that owns a copy of the pixels, while the decoder's
 * buffer is freed on return.
 */
#include "ocr/paddle/image_file.h"

#include <stb_image.h>

#include <memory>

namespace tavrin::paddle {

Result<RgbImage> load_rgb_image(const std::filesystem::path& file) {
  int width = 0;
  int height = 0;
  int channels = 0;
  // The final 3 forces three channels whatever the file holds, so the copy below counts 3, not
  // `channels`.
  std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(stbi_load(file.c_str(), &width, &height, &channels, 3),
                                                              &stbi_image_free);
  if (!pixels) return fail(AppError::runtime(file.string() + ": " + stbi_failure_reason()));
  RgbImage image{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}};
  image.pixels.assign(pixels.get(), pixels.get() + static_cast<std::size_t>(width) * height * 3);
  return image;
}

}  // namespace tavrin::paddle
