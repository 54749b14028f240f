#include "ocr/paddle/resize.h"

#include <stb_image_resize.h>

namespace tavrin::paddle {

RgbImage resize_catmull_rom(const RgbImage& image, std::uint32_t width, std::uint32_t height) {
  RgbImage out = RgbImage::black(width, height);
  if (width == 0 || height == 0 || image.width == 0 || image.height == 0) return out;
  // The generic call, not the simple one: the simple one switches to another filter when
  // a side shrinks.
  stbir_resize_uint8_generic(image.pixels.data(), static_cast<int>(image.width), static_cast<int>(image.height),
                             static_cast<int>(image.row_bytes()), out.pixels.data(), static_cast<int>(width),
                             static_cast<int>(height), static_cast<int>(out.row_bytes()), 3, STBIR_ALPHA_CHANNEL_NONE,
                             0, STBIR_EDGE_CLAMP, STBIR_FILTER_CATMULLROM, STBIR_COLORSPACE_LINEAR, nullptr);
  return out;
}

}  // namespace tavrin::paddle
