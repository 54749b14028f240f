/*
 * Checks the arithmetic that puts the overlay on a display, the rounding of its coordinates, and
 * the move of the window itself. Placement runs as a table of display, overlay size and expected
 * corner. Rounding gets single values at its edges. The move runs against a fake window that logs
 * its operations, so the order of calls is checked as well as the final position.
 */
#include "pipeline/overlay_placement.h"

#include <gtest/gtest.h>

#include <limits>

#include "pipeline/pixel_rounding.h"
#include "support/fake_capture_desktop.h"

namespace tavrin::pipeline {
namespace {

// The names are indexed by the enum's numeric value, so their order must match its declaration,
// and a new enumerator needs its name at the same index.
const char* position_name(OverlayPosition position) {
  constexpr const char* names[] = {"Center",   "TopCenter",  "BottomCenter", "TopLeft",
                                   "TopRight", "BottomLeft", "BottomRight"};
  return names[static_cast<int>(position)];
}

struct PlacementCase {
  OverlayPosition position;
  platform::DisplayRect display;
  double w, h;
  OverlayPoint expected;

  // GoogleTest finds this by argument-dependent lookup and prints a failing case in readable form
  // instead of as raw bytes.
  friend void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << position_name(c.position) << " " << c.w << "x" << c.h << " on " << c.display.width << "x"
         << c.display.height << " at " << c.display.x << "," << c.display.y << " scale " << c.display.scale;
  }
};

class PlaceOverlay : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlaceOverlay, TableOfPositions) {
  const auto& c = GetParam();
  EXPECT_EQ(place_overlay(c.position, c.display, c.w, c.h), c.expected);
}

constexpr platform::DisplayRect full_hd{0, 0, 1920, 1080, 1};
constexpr platform::DisplayRect scaled_right{1920, 0, 2560, 1440, 1.5};

// Sizes are already in physical pixels, so only the margin of 24 and the overhang of 8 grow with
// the scale. TopCenter on full_hd gives x = (1920 - 416) / 2 = 752, and BottomCenter gives y =
// 1080 - 128 - 24 = 928. On scaled_right, x = 1920 + (2560 - 624) / 2 = 2888 and y = -8 * 1.5 =
// -12. The last case has a negative origin: -1920 + 24 = -1896.
INSTANTIATE_TEST_SUITE_P(
    Table, PlaceOverlay,
    ::testing::Values(
        PlacementCase{OverlayPosition::TopCenter, full_hd, 416, 112, {752, -8}},
        PlacementCase{OverlayPosition::Center, full_hd, 416, 112, {752, 484}},
        PlacementCase{OverlayPosition::BottomCenter, full_hd, 416, 128, {752, 928}},
        PlacementCase{OverlayPosition::TopLeft, full_hd, 416, 112, {24, -8}},
        PlacementCase{OverlayPosition::TopRight, full_hd, 416, 112, {1480, -8}},
        PlacementCase{OverlayPosition::BottomLeft, full_hd, 416, 128, {24, 928}},
        PlacementCase{OverlayPosition::BottomRight, full_hd, 416, 128, {1480, 928}},
        // Margins and the top overhang scale with the display.
        PlacementCase{OverlayPosition::TopCenter, scaled_right, 624, 168, {2888, -12}},
        PlacementCase{OverlayPosition::BottomRight, scaled_right, 624, 168, {1920 + 2560 - 624 - 36, 1440 - 168 - 36}},
        PlacementCase{
            OverlayPosition::TopLeft, platform::DisplayRect{-1920, 0, 1920, 1080, 1}, 416, 112, {-1896, -8}}));

TEST(RoundToPixel, HalfAwayFromZeroClampedAndNanIsZero) {
  EXPECT_EQ(round_to_pixel(-1919.5), -1920);
  EXPECT_EQ(round_to_pixel(400.49), 400);
  EXPECT_EQ(round_to_pixel(2.5), 3);
  EXPECT_EQ(round_to_pixel(-2.5), -3);
  EXPECT_EQ(round_to_pixel(std::numeric_limits<double>::quiet_NaN()), 0);
  // 1e12 lies far beyond the 32-bit range, where a plain cast would be undefined, so the result
  // stops at the limit.
  EXPECT_EQ(round_to_pixel(1e12), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(round_to_pixel(-1e12), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(round_to_pixel(std::numeric_limits<double>::infinity()), std::numeric_limits<std::int32_t>::max());
}

TEST(SetPhysicalPosition, SetsAgainOnlyWhenTheWindowEndedUpElsewhere) {
  testing::FakeOverlayWindow window;
  // The fraction is rounded before the move, -8.5 becoming -9. The position read back matches, so
  // no second move follows.
  ASSERT_TRUE(set_physical_position(window, {752.4, -8.5}));
  EXPECT_EQ(window.operations(), (std::vector<std::string>{"set_position 752,-9", "outer_position"}));

  window.forget_operations();
  // The fake lands at 700,0 on the first move, which forces the second. That one is not read back.
  window.nudge_first_move = platform::WindowPosition{700, 0};
  ASSERT_TRUE(set_physical_position(window, {752, -8}));
  EXPECT_EQ(window.operations(),
            (std::vector<std::string>{"set_position 752,-8", "outer_position", "set_position 752,-8"}));
  EXPECT_EQ(window.position, (platform::WindowPosition{752, -8}));

  // A failed read-back fails the whole call, even though the move came before it.
  window.failing = {"outer_position"};
  EXPECT_FALSE(set_physical_position(window, {1, 1}));
}

}  // namespace
}  // namespace tavrin::pipeline
