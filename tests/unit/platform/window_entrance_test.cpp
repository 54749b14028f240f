/*
 * Compares the easing curves, and the frames computed from them, with known numbers. The first
 * test checks eased() alone; the others check entrance_frame_at() on the overlay's card entrance,
 * whose opacity, offset and scale follow the same eased progress.
 */
#include "platform/window_entrance.h"

#include <gtest/gtest.h>

#include "overlay/card_entrance.h"

namespace tavrin::platform {
namespace {

constexpr EasingCurve standard{0.32, 0.72, 0, 1};
constexpr EasingCurve css_ease{0.25, 0.1, 0.25, 1};

// Values of the animation library the pages use (motion's cubicBezier) for the same curves.
TEST(WindowEntrance, EasingFollowsTheCurveAsThePagesDrawIt) {
  struct Case {
    double x;
    double standard;
    double ease;
  };
  // The second x is one 60 Hz frame as a share of 110 ms: 16.67 / 110 = 0.1515. Its standard
  // value, 0.463710, returns in the card test below.
  for (const Case& c :
       {Case{0.1, 0.269821, 0.094796}, Case{1000.0 / 60 / 110, 0.463710, 0.188576}, Case{0.25, 0.779131, 0.408511},
        Case{0.5, 0.954809, 0.802403}, Case{0.75, 0.992349, 0.960459}, Case{0.9, 0.998969, 0.994316}}) {
    SCOPED_TRACE(c.x);
    EXPECT_NEAR(eased(standard, c.x), c.standard, 1e-5);
    EXPECT_NEAR(eased(css_ease, c.x), c.ease, 1e-5);
  }
  // Input outside 0 to 1 is held at the ends, and the ends are exact, so no tolerance is used.
  EXPECT_EQ(eased(standard, -0.5), 0);
  EXPECT_EQ(eased(standard, 0), 0);
  EXPECT_EQ(eased(standard, 1), 1);
  EXPECT_EQ(eased(standard, 2), 1);
}

TEST(WindowEntrance, CardEntersFromAboveFadedAndSmallerAndEndsAtRest) {
  const WindowEntrance& card = overlay::card_entrance;
  const EntranceFrame start = entrance_frame_at(card, 0, true);
  EXPECT_EQ(start.opacity, 0);
  EXPECT_EQ(start.offset_y, -6);
  EXPECT_EQ(start.scale, 0.985);

  // One display frame in: the curve's value at 16.7 ms of 110.
  const EntranceFrame first = entrance_frame_at(card, 1000.0 / 60, true);
  EXPECT_NEAR(first.opacity, 0.463710, 1e-5);
  // At this progress the offset is about -3.218 and the scale about 0.99196.
  EXPECT_NEAR(first.offset_y, -6 * (1 - 0.463710), 1e-4);
  EXPECT_NEAR(first.scale, 0.985 + 0.015 * 0.463710, 1e-6);

  for (double after : {110.0, 111.0, 5000.0}) {
    const EntranceFrame rest = entrance_frame_at(card, after, true);
    EXPECT_EQ(rest.opacity, 1);
    EXPECT_EQ(rest.offset_y, 0);
    EXPECT_EQ(rest.scale, 1);
  }
  EXPECT_EQ(entrance_frame_at(card, -20, true).opacity, 0);
}

TEST(WindowEntrance, LessMotionOnlyFades) {
  for (double at : {0.0, 16.7, 50.0, 110.0}) {
    SCOPED_TRACE(at);
    const EntranceFrame frame = entrance_frame_at(overlay::card_entrance, at, false);
    EXPECT_EQ(frame.offset_y, 0);
    EXPECT_EQ(frame.scale, 1);
    // Turning motion off must leave the fade's timing as it is.
    EXPECT_EQ(frame.opacity, entrance_frame_at(overlay::card_entrance, at, true).opacity);
  }
}

}  // namespace
}  // namespace tavrin::platform
