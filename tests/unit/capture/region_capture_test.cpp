/*
 * Checks how a capture picks a display, places a region around the cursor and turns the pixels
 * into RGB. A fake screen source supplies the displays and the pixel buffers, and can be told to
 * fail or to return a buffer of the wrong size. Most tests send a request through capture_region
 * and compare the region in desktop coordinates, the image or the kind of error; the last two call
 * the geometry helpers directly.
 */
#include "capture/region_capture.h"

#include <gtest/gtest.h>

#include "capture/geometry.h"
#include "platform/fake/fake_screen_source.h"

namespace tavrin {
namespace {

using platform::fake::FakeScreenSource;

// Only the display with id 1 gets true in its last field, so the cases choose the primary display
// through the id.
DisplayInfo display(std::uint32_t id, std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h) {
  return DisplayInfo{id, Rect{x, y, w, h}, 1.0f, id == 1};
}

struct RegionCase {
  const char* name;
  std::vector<DisplayInfo> displays;
  CaptureSettings request;
  std::int32_t cx, cy;
  Rect region;
  RegionPoint cursor;

  // Found by the test library through argument lookup, so a failing case prints its name rather
  // than the raw bytes of the struct.
  friend void PrintTo(const RegionCase& c, std::ostream* out) { *out << c.name; }
};

class RegionPlacement : public ::testing::TestWithParam<RegionCase> {};

TEST_P(RegionPlacement, ChoosesDisplayAndPlacesRegion) {
  const RegionCase& c = GetParam();
  FakeScreenSource screen;
  for (const auto& d : c.displays) screen.add_display(d);
  auto captured = capture_region(screen, c.request, c.cx, c.cy);
  ASSERT_TRUE(captured) << captured.error().log_text();
  EXPECT_EQ(captured->region, c.region);
  EXPECT_EQ(captured->image.width, c.region.width);
  EXPECT_EQ(captured->image.height, c.region.height);
  // The cursor is worked out from the region that was returned, so a misplaced region fails here
  // as well.
  EXPECT_EQ(cursor_in_region(captured->region, c.cx, c.cy), c.cursor);
}

const std::vector<DisplayInfo> full_hd{display(1, 0, 0, 1920, 1080)};
const std::vector<DisplayInfo> two_side_by_side{display(1, 0, 0, 1920, 1080), display(2, 1920, 0, 1280, 1024)};
// The primary display comes second and its neighbour has negative x, so neither list order nor a
// zero origin can be taken for granted.
const std::vector<DisplayInfo> left_of_primary{display(2, -1920, 0, 1920, 1080), display(1, 0, 0, 1920, 1080)};

// An empty request gives a region of 300 x 100 centred on the cursor and then pushed inside the
// display. For "NearBottomRight", 1910 - 150 = 1760 is pulled back to 1920 - 300 = 1620 and 1075 -
// 50 = 1025 to 980, which puts the cursor at (290, 95) in the region. A display smaller than the
// region shrinks the region to its own size.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegionPlacement,
    ::testing::Values(
        RegionCase{"NearTopLeft", full_hd, {}, 100, 50, {0, 0, 300, 100}, {100, 50}},
        RegionCase{"NearBottomRight", full_hd, {}, 1910, 1075, {1620, 980, 300, 100}, {290, 95}},
        RegionCase{"SecondDisplay", two_side_by_side, {}, 2500, 300, {2350, 250, 300, 100}, {150, 50}},
        RegionCase{"NegativeDesktopX", left_of_primary, {}, -1000, 500, {-1150, 450, 300, 100}, {150, 50}},
        RegionCase{"DisplaySmallerThanRegion", {display(1, 0, 0, 200, 80)}, {}, 150, 70, {0, 0, 200, 80}, {150, 70}},
        RegionCase{"GoneDisplayIdFallsBackToCursor",
                   two_side_by_side,
                   {300, 100, 99},
                   2500,
                   300,
                   {2350, 250, 300, 100},
                   {150, 50}},
        // A display chosen by id that does not hold the cursor: the region lies against the
        // edge nearest the cursor, and the cursor is clamped with inclusive bounds.
        RegionCase{
            "DisplayByIdAwayFromCursor", two_side_by_side, {300, 100, 1}, 2500, 300, {1620, 250, 300, 100}, {300, 50}},
        // The right edge coordinate belongs to the next display.
        RegionCase{"RightEdgeBelongsToNext", two_side_by_side, {}, 1920, 10, {1920, 0, 300, 100}, {0, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each case starts from one working display and a default request, and its arrange function breaks
// one thing. The payload carries the source's own text for Capture errors and is empty for the
// other kinds.
TEST(RegionCapture, FailuresCarryTheirKind) {
  struct Case {
    const char* name;
    std::function<void(FakeScreenSource&, CaptureSettings&)> arrange;
    ErrorKind kind;
    std::string payload;
  };
  const std::vector<Case> cases{
      {"list unreadable", [](auto& s, auto&) { s.list_error = "no server"; }, ErrorKind::Capture, "no server"},
      {"no display", [](auto& s, auto&) { s.screens.clear(); }, ErrorKind::NoDisplay, ""},
      {"cursor on no display",
       [](auto& s, auto&) {
         s.screens = {{display(1, 5000, 0, 100, 100), {}}};
       },
       ErrorKind::NoDisplay, ""},
      {"width 0", [](auto&, auto& r) { r.width = 0; }, ErrorKind::EmptyRegion, ""},
      {"capture fails", [](auto& s, auto&) { s.capture_error = "BadMatch"; }, ErrorKind::Capture, "BadMatch"},
  };
  for (const auto& c : cases) {
    FakeScreenSource screen;
    screen.add_display(display(1, 0, 0, 1920, 1080));
    CaptureSettings request;
    c.arrange(screen, request);
    auto captured = capture_region(screen, request, 100, 100);
    ASSERT_FALSE(captured) << c.name;
    EXPECT_EQ(captured.error().kind(), c.kind) << c.name;
    EXPECT_EQ(captured.error().payload(), c.payload) << c.name;
  }
}

TEST(RegionCapture, SkipsDisplaysWhoseQueriesFail) {
  FakeScreenSource screen;
  // A display entry can itself be an error. It is left out of the list, and the capture goes on
  // with the displays that could be read.
  screen.screens.push_back({fail(AppError::capture("query failed")), {}});
  screen.add_display(display(2, 0, 0, 800, 600));
  auto displays = list_displays(screen);
  ASSERT_TRUE(displays);
  ASSERT_EQ(displays->size(), 1u);
  EXPECT_EQ(displays->front().id, 2u);
  EXPECT_TRUE(capture_region(screen, {}, 10, 10));
}

TEST(RegionCapture, ReadsTheRegionRelativeToItsDisplayAndDropsAlpha) {
  // A 4 x 2 display at (10, 20) whose pixel (x, y) is RGBA (x, y, 100 + x, 7).
  FakeScreenSource screen;
  std::vector<std::uint8_t> rgba;
  for (std::uint8_t y = 0; y < 2; ++y) {
    for (std::uint8_t x = 0; x < 4; ++x) rgba.insert(rgba.end(), {x, y, static_cast<std::uint8_t>(100 + x), 7});
  }
  screen.add_display(display(3, 10, 20, 4, 2), rgba);
  // The 2 x 1 region around (13, 21) starts at x = 13 - 1 = 12 and y = 21 - 0 = 21, since half of
  // a height of 1 rounds down to 0.
  auto captured = capture_region(screen, {2, 1, std::nullopt}, 13, 21);
  ASSERT_TRUE(captured);
  EXPECT_EQ(captured->region, (Rect{12, 21, 2, 1}));
  ASSERT_TRUE(screen.last_capture);
  // The source is asked in the display's own coordinates: (12 - 10, 21 - 20) = (2, 1). The pixels
  // below are therefore (2, 1) and (3, 1), each without its fourth byte.
  EXPECT_EQ(screen.last_capture->second, (Rect{2, 1, 2, 1}));
  EXPECT_EQ(captured->image.pixels, (std::vector<std::uint8_t>{2, 1, 102, 3, 1, 103}));
}

// A wrong buffer size is not an error: the call succeeds with a black image of the requested size.
// The source is filled with 200, so the black cannot come from its pixels.
TEST(RegionCapture, ABufferOfTheWrongSizeBecomesBlack) {
  FakeScreenSource screen;
  screen.add_display(display(1, 0, 0, 1920, 1080), std::vector<std::uint8_t>(1920 * 1080 * 4, 200));
  screen.wrong_capture_size = {10, 10};
  auto captured = capture_region(screen, {}, 500, 500);
  ASSERT_TRUE(captured);
  EXPECT_EQ(captured->image, RgbImage::black(300, 100));
}

// The far edge is exclusive. Here max - 10 + 100 does not fit in 32 bits, so the edge stops at
// max: max - 1 lies inside and max outside. A wrapped sum would make the edge negative and the
// rectangle hold nothing.
TEST(Geometry, ContainmentSaturatesAtTheFarEdge) {
  const Rect huge{std::numeric_limits<std::int32_t>::max() - 10, 0, 100, 10};
  EXPECT_TRUE(rect_contains(huge, std::numeric_limits<std::int32_t>::max() - 1, 5));
  EXPECT_FALSE(rect_contains(huge, std::numeric_limits<std::int32_t>::max(), 5));
  EXPECT_FALSE(rect_contains(Rect{0, 0, 10, 10}, 10, 5));
  EXPECT_TRUE(rect_contains(Rect{-10, -10, 10, 10}, -10, -1));
}

// A 2 x 2 image needs 16 bytes of RGBA. With only 4, the whole image turns black and the one
// complete pixel is not kept.
TEST(Geometry, ShortRgbaBufferGivesBlack) {
  EXPECT_EQ(rgba_to_rgb(RgbaImage{2, 2, {1, 2, 3, 4}}), RgbImage::black(2, 2));
}

}  // namespace
}  // namespace tavrin
