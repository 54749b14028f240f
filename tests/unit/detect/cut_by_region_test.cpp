#include "detect/cut_by_region.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/painted_image.h"

namespace tavrin::detect {
namespace {

using testing::Colour;
using testing::painted;
using testing::Patch;

constexpr Colour dark{30, 34, 48};
constexpr Colour light{240, 240, 240};
constexpr Colour shaded{64, 68, 82};  // dark with a faint white scenery shape over it

// A 120 x 40 region; the glyphs of a name fill its box's rows 10 to 29 as strokes two
// pixels wide (four for a bold face in a tight box).
std::vector<Patch> glyphs(std::int32_t from, std::int32_t to, Colour ink, std::uint32_t stroke = 2) {
  std::vector<Patch> strokes;
  for (std::int32_t x = from; x + static_cast<std::int32_t>(stroke) <= to; x += 5)
    strokes.push_back({Rect{x, 10, stroke, 20}, ink});
  return strokes;
}

std::vector<Patch> with(std::vector<Patch> patches, Patch extra) {
  patches.push_back(extra);
  return patches;
}

struct CutCase {
  std::string name;
  Rect box;
  RgbImage region;
  bool cut;
  friend void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }
};

class CutByRegion : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutByRegion, TellsWhetherTheNameMayGoOnPastASide) {
  EXPECT_EQ(may_be_cut_by_region(GetParam().box, GetParam().region), GetParam().cut);
}

const Rect near_the_right{60, 10, 55, 20};
const Rect near_the_left{5, 10, 55, 20};

INSTANTIATE_TEST_SUITE_P(
    Table, CutByRegion,
    ::testing::Values(
        // What is left of a glyph the side cut through, which the detector did not find.
        CutCase{"InkAgainstTheRightSide", near_the_right,
                painted(120, 40, dark, with(glyphs(64, 111, light), {Rect{118, 16, 2, 8}, light})), true},
        CutCase{"InkAgainstTheLeftSide", near_the_left,
                painted(120, 40, dark, with(glyphs(9, 56, light), {Rect{0, 15, 2, 9}, light})), true},
        CutCase{"DarkInkOnLightAgainstTheRightSide", near_the_right,
                painted(120, 40, light, with(glyphs(64, 111, dark), {Rect{118, 16, 2, 8}, dark})), true},
        CutCase{"BackgroundAgainstTheSide", near_the_right, painted(120, 40, dark, glyphs(64, 111, light)), false},
        // More ink than background inside the box: the background is the rest of the rows.
        CutCase{"BoldNameInATightBox", near_the_right, painted(120, 40, dark, glyphs(60, 115, light, 4)), false},
        CutCase{"SceneryShadeAgainstTheSide", near_the_right,
                painted(120, 40, dark, with(glyphs(64, 111, light), {Rect{110, 0, 10, 40}, shaded})), false},
        // A line under the name (a rank line) cut by the side: not in the name's rows.
        CutCase{"InkBelowTheNamesRows", near_the_right,
                painted(120, 40, dark, with(glyphs(64, 111, light), {Rect{112, 31, 8, 7}, light})), false},
        // Farther from the side than the box is high: another text.
        CutCase{"InkFartherThanTheBoxHeight", Rect{20, 10, 55, 20},
                painted(120, 40, dark, with(glyphs(24, 71, light), {Rect{118, 16, 2, 8}, light})), false},
        CutCase{"BoxReachingTheSide", Rect{60, 10, 60, 20}, painted(120, 40, dark, glyphs(64, 116, light)), true},
        CutCase{"BoxThreePixelsShortOfTheSide", Rect{60, 10, 57, 20}, painted(120, 40, dark, glyphs(64, 116, light)),
                true},
        CutCase{"PlainRegion", near_the_right, RgbImage::black(120, 40), false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tavrin::detect
