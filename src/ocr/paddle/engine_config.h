#pragma once
// The fixed settings of the two reading stages. They are constants of the program.

#include <cstdint>
#include <string_view>

namespace tavrin::paddle {

struct DetectorConfig {
  // The image is scaled so that its long side reaches this, never shrunk...
  std::uint32_t max_side = 960;
  // ...and never enlarged more than this.
  float max_upscale = 4.0f;
  // The detector's input sides are padded up to a multiple of this.
  std::uint32_t multiple = 32;
  // A map cell is text when its probability is strictly above this.
  float bin_threshold = 0.3f;
  // A blob is kept when its mean probability reaches this.
  float box_threshold = 0.5f;
  // How far a box grows (area x ratio / perimeter) to cover the whole glyphs.
  float unclip_ratio = 1.8f;
  // Boxes narrower or lower than this (region pixels) are dropped.
  std::uint32_t min_size = 3;
  // Feed B, G, R instead of R, G, B.
  bool swap_channels = false;
};

struct RecognizerConfig {
  std::uint32_t height = 48;
  std::uint32_t min_width = 16;
  std::uint32_t max_width = 960;
  // Margin around each box when cropping, in region pixels.
  std::uint32_t crop_padding = 2;
  // Lines whose mean emitted probability is below this are dropped.
  float min_confidence = 0.5f;
  bool swap_channels = false;
};

// The characters a player name (or a mention of one) can hold; the recogniser may emit
// no other.
inline constexpr std::string_view allowed_chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_@";

}  // namespace tavrin::paddle
