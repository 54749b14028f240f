#include "ocr/paddle/underscore_gap.h"

#include <gtest/gtest.h>

namespace tavrin::paddle {
namespace {

// A 60 x 30 dark picture with a line box at (0, 5, 60, 16): two light "glyphs" in columns
// 5-19 and 36-50 standing on row 17, and what `gap` draws in columns 20-35.
enum class Gap {
  Clear,
  UnderscoreInTheBox,
  UnderscoreBelowTheBox,
  TallStroke,
  // Across 7 of the 10 middle columns of the gap.
  ShortUnderscore,
  // Under light scenery that fills the box's top rows (an outlined face over a blurred scene).
  UnderscoreUnderLightTopRows,
  // Light only in the middle rows: a glyph's body.
  MiddleRowsInked,
  // Light from just below the box down: the edge of the tag the line is drawn on, with the
  // scenery beyond it.
  EdgeOfTheTagBelow,
  // A thin light rule under the whole line: the tag's border.
  BorderOfTheTagBelow,
  // A thin light rule under the gap, far below the glyphs: scenery between two stacked tags.
  StripFarBelow,
};

RgbImage line_with(Gap gap) {
  RgbImage image = RgbImage::black(60, 30);
  const auto ink = [&](std::uint32_t x0, std::uint32_t x1, std::uint32_t y0, std::uint32_t y1) {
    for (std::uint32_t y = y0; y < y1; ++y)
      for (std::uint32_t x = x0; x < x1; ++x)
        for (int c = 0; c < 3; ++c) image.pixels[(std::size_t{y} * 60 + x) * 3 + c] = 230;
  };
  ink(5, 20, 8, 18);
  ink(36, 51, 8, 18);
  if (gap == Gap::UnderscoreInTheBox) ink(20, 36, 18, 20);
  if (gap == Gap::UnderscoreBelowTheBox) ink(20, 36, 22, 24);
  if (gap == Gap::TallStroke) ink(26, 30, 8, 20);
  if (gap == Gap::ShortUnderscore) ink(23, 30, 18, 20);
  if (gap == Gap::UnderscoreUnderLightTopRows) {
    ink(20, 36, 5, 9);
    ink(20, 36, 18, 20);
  }
  if (gap == Gap::EdgeOfTheTagBelow) ink(0, 60, 21, 30);
  if (gap == Gap::BorderOfTheTagBelow) ink(0, 60, 21, 23);
  if (gap == Gap::StripFarBelow) ink(18, 38, 23, 24);
  if (gap == Gap::MiddleRowsInked) {
    ink(20, 36, 10, 13);
    ink(20, 36, 18, 20);
  }
  return image;
}

bool holds_underscore(const RgbImage& region, const Rect& line, std::uint32_t left, std::uint32_t right) {
  return gap_holds_an_underscore(region, line, line_ink(region, line), left, right);
}

TEST(UnderscoreGap, AStrokeAlongTheBottomOfAClearGap) {
  const Rect line{0, 5, 60, 16};
  EXPECT_FALSE(holds_underscore(line_with(Gap::Clear), line, 20, 36));
  EXPECT_TRUE(holds_underscore(line_with(Gap::UnderscoreInTheBox), line, 20, 36));
  // At descender depth, past a box whose line has no descender.
  EXPECT_TRUE(holds_underscore(line_with(Gap::UnderscoreBelowTheBox), line, 20, 36));
  // A glyph's stem in the gap is no underscore.
  EXPECT_FALSE(holds_underscore(line_with(Gap::TallStroke), line, 20, 36));
  EXPECT_TRUE(holds_underscore(line_with(Gap::ShortUnderscore), line, 20, 36));
  EXPECT_TRUE(holds_underscore(line_with(Gap::UnderscoreUnderLightTopRows), line, 20, 36));
  EXPECT_FALSE(holds_underscore(line_with(Gap::MiddleRowsInked), line, 20, 36));
  EXPECT_FALSE(holds_underscore(line_with(Gap::EdgeOfTheTagBelow), line, 20, 36));
  EXPECT_FALSE(holds_underscore(line_with(Gap::BorderOfTheTagBelow), line, 20, 36));
  EXPECT_FALSE(holds_underscore(line_with(Gap::StripFarBelow), line, 20, 36));
  // No gap at all.
  EXPECT_FALSE(holds_underscore(line_with(Gap::UnderscoreInTheBox), line, 30, 30));
}

}  // namespace
}  // namespace tavrin::paddle
