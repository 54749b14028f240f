/*
 * Checks the arithmetic and bookkeeping behind two windows: the overlay, which grows by side
 * panels and hides itself after a delay, and the tray panel, which opens beside its icon. Pure
 * planning functions are tested with tables of numbers, and the code that acts on a window runs
 * against fakes that write each call down as text. Both the content and the order of those calls
 * are compared, while timers and the clock move only when a test moves them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "overlay/auto_hide.h"
#include "overlay/overlay_resize.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "tray/panel_control.h"
#include "tray/panel_position.h"

namespace tavrin {
namespace {

using overlay::OverlayFrame;
using overlay::plan_overlay_resize;
using overlay::ResizePlan;
using overlay::ResizeRequest;

const platform::LogicalRect full_hd{0, 0, 1920, 1080};

TEST(OverlayResize, WidthsHeightsAndShifts) {
  // Each row gives a window before, a request and the plan expected from them. The width is 416
  // plus 370 for each open panel: 786 with one, 1156 with both.
  struct Case {
    const char* what;
    // Left, top, current height and the display, which may be unknown; without one the position
    // isn't limited to any bounds.
    OverlayFrame frame;
    // Content height, then left and right panel. The window adds 16 to the height, so 96 gives
    // 112. The result stays between 80 and 656, as the requests for 20 and 1000 show.
    ResizeRequest request;
    // The window shifts only when the left panel changes: opening moves it from 752 to 382,
    // closing moves it back, and asking for an open panel again leaves it at 382.
    bool left_before;
    // Decides which edge stays put. At the bottom the lower edge does: 944 + 112 = 1056, so a
    // height of 200 puts the top at 856. A top that would end up above the display stops at -8.
    OverlayPosition position;
    // Width, height, left, top and whether a move is needed. A window that would cross the right
    // edge is pulled back, 1920 - 786 = 1134, and one wider than its display starts at the
    // display's left edge.
    ResizePlan plan;
  } cases[] = {
      {"small height",
       {752, -8, 112, full_hd},
       {20, false, false},
       false,
       OverlayPosition::TopCenter,
       {416, 80, 752, -8, false}},
      {"both panels, tall",
       {752, -8, 112, std::nullopt},
       {1000, true, true},
       false,
       OverlayPosition::TopCenter,
       {1156, 656, 382, -8, true}},
      {"open left",
       {752, 0, 112, full_hd},
       {96, true, false},
       false,
       OverlayPosition::TopCenter,
       {786, 112, 382, 0, true}},
      {"left again",
       {382, 0, 112, full_hd},
       {96, true, false},
       true,
       OverlayPosition::TopCenter,
       {786, 112, 382, 0, false}},
      {"close left",
       {382, 0, 112, full_hd},
       {96, false, false},
       true,
       OverlayPosition::TopCenter,
       {416, 112, 752, 0, true}},
      {"bottom grows up",
       {1480, 944, 112, full_hd},
       {184, false, false},
       false,
       OverlayPosition::BottomRight,
       {416, 200, 1480, 856, true}},
      {"bottom clamped by top",
       {1480, 20, 112, full_hd},
       {640, false, false},
       false,
       OverlayPosition::BottomLeft,
       {416, 656, 1480, -8, true}},
      {"pulled back from the right",
       {1700, 100, 112, full_hd},
       {96, false, true},
       false,
       OverlayPosition::TopRight,
       {786, 112, 1134, 100, true}},
      {"wider than the display",
       {10, 0, 112, platform::LogicalRect{0, 0, 800, 600}},
       {96, true, true},
       false,
       OverlayPosition::Center,
       {1156, 112, 0, 0, true}},
      {"half a pixel stays",
       {752.4, 10.5, 112, full_hd},
       {96, false, false},
       false,
       OverlayPosition::TopCenter,
       {416, 112, 752.4, 10.5, false}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plan_overlay_resize(c.frame, c.request, c.left_before, c.position), c.plan) << c.what;
  }
}

// Records the calls but never changes frame, so repeated resizes on one fake are all planned from
// the same starting place.
struct FakeOverlay final : overlay::ResizableOverlay {
  double scale = 1;
  platform::LogicalRect frame{752, -8, 416, 112};
  std::optional<platform::LogicalRect> display = full_hd;
  std::vector<std::string> calls;

  Result<double> scale_factor() override { return scale; }
  Result<platform::LogicalRect> outer_frame() override { return frame; }
  Result<std::optional<platform::LogicalRect>> current_display() override { return display; }
  Result<void> set_logical_size(double w, double h) override {
    calls.push_back("size " + std::to_string(int(w)) + "x" + std::to_string(int(h)));
    return {};
  }
  Result<void> set_logical_position(double x, double y) override {
    calls.push_back("move " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    return {};
  }
};

TEST(OverlayResize, WorksInLogicalPixelsAndFollowsTheLeftPanelFlag) {
  overlay::OverlayControl control;
  FakeOverlay window;
  window.scale = 2;
  // Physical pixels: halved by the scale of 2 this is 752, 0, 416 x 112, and the display is 1920 x
  // 1080. The expected size and move are therefore the logical ones, 786 and 752 - 370 = 382.
  window.frame = {1504, 0, 832, 224};
  window.display = platform::LogicalRect{0, 0, 3840, 2160};
  ASSERT_TRUE(overlay::resize_overlay(control, window, {96, true, false}, OverlayPosition::TopCenter));
  EXPECT_TRUE(control.left_panel());
  EXPECT_EQ(window.calls, (std::vector<std::string>{"size 786x112", "move 382,0"}));
  auto nan = overlay::resize_overlay(control, window, {std::nan(""), false, false}, OverlayPosition::TopCenter);
  EXPECT_EQ(nan.error().payload(), "that size is not a number");
}

TEST(OverlayResize, EitherPanelOpenIsRememberedForTheCloseKey) {
  // The closing request comes last, after the flag was set, to show that it is also cleared.
  const std::pair<overlay::ResizeRequest, bool> requests[] = {
      {{96, false, true}, true}, {{96, true, true}, true}, {{96, true, false}, true}, {{96, false, false}, false}};
  overlay::OverlayControl control;
  FakeOverlay window;
  for (const auto& [request, open] : requests) {
    ASSERT_TRUE(overlay::resize_overlay(control, window, request, OverlayPosition::TopCenter));
    EXPECT_EQ(control.side_panel_open(), open) << request.left << request.right;
  }
}

struct FakeTimers final : platform::MainLoopTimers {
  std::vector<std::function<void()>> pending;
  // Ignores the delay and only queues the work; a test fires it by hand.
  void run_after(std::chrono::milliseconds, std::function<void()> work) override { pending.push_back(std::move(work)); }
};

TEST(AutoHide, AppliesOnlyWhileTheGenerationIsUnchanged) {
  overlay::OverlayControl control;
  FakeTimers timers;
  int hides = 0;
  overlay::arm_auto_hide(control, timers, std::chrono::milliseconds(6000), [&] { ++hides; });
  overlay::arm_auto_hide(control, timers, std::chrono::milliseconds(6000), [&] { ++hides; });
  control.advance_generation();  // hold_overlay, a hide or a newer capture
  overlay::arm_auto_hide(control, timers, std::chrono::milliseconds(4000), [&] { ++hides; });
  // All three timers fire, but the first two were armed before the generation advanced and do
  // nothing, so only the third hides.
  for (auto& fire : timers.pending) fire();
  EXPECT_EQ(hides, 1);
}

TEST(OverlayControl, RemembersTheLastStateAndReportsConcealment) {
  overlay::OverlayControl control;
  EXPECT_EQ(control.last_state_json(), std::nullopt);
  control.remember(OverlayError{"No username found near the cursor."});
  EXPECT_EQ(*control.last_state_json(), R"({"stage":"error","message":"No username found near the cursor."})");
  EXPECT_FALSE(control.concealed());  // undetermined at start
  control.exchange_conceal_state(overlay::ConcealState::Concealed);
  EXPECT_TRUE(control.concealed());
}

tray::DisplayAtPoint single_display(platform::LogicalRect bounds, double scale = 1) {
  // Copies bounds and scale, so the function may outlive its arguments. The right and bottom edges
  // are outside: x = 1920 is not on a 1920 wide display. A miss is a successful empty result, not
  // an error.
  return [=](double x, double y) -> Result<std::optional<tray::PanelDisplay>> {
    if (x >= bounds.x && x < bounds.x + bounds.width && y >= bounds.y && y < bounds.y + bounds.height) {
      return std::optional<tray::PanelDisplay>(tray::PanelDisplay{bounds, scale});
    }
    return std::optional<tray::PanelDisplay>();
  };
}

// The panel is 220 wide, centred on the icon and 2 away from it: 900 + 12 - 110 = 802, and 1050 -
// 104 - 2 = 944 above a bottom taskbar. Sideways it keeps 8 from the display's edge, so 1702
// becomes 1920 - 220 - 8 = 1692 and -96 becomes 8.
TEST(PanelPosition, BesideTheIconInsideTheDisplay) {
  struct Case {
    const char* what;
    platform::LogicalRect icon;
    double height;
    tray::PanelPoint at;
  } cases[] = {
      {"taskbar at the bottom, right corner", {1800, 1050, 24, 24}, 104, {1692, 944}},
      {"taskbar at the top", {900, 0, 24, 24}, 104, {802, 26}},
      {"near the left edge", {2, 1050, 24, 24}, 104, {8, 944}},
      {"tall panel at the top is kept inside", {900, 0, 24, 24}, 2000, {802, 0}},
  };
  for (const auto& c : cases) {
    auto at = tray::panel_position(single_display(full_hd), c.icon, c.height);
    ASSERT_TRUE(at) << c.what;
    EXPECT_EQ(*at, c.at) << c.what;
  }
  // The display's bounds are physical and the icon's logical: at scale 2 this display is 1920 x
  // 1080 too, so the first row's answer comes out again.
  auto hidpi = tray::panel_position(single_display({0, 0, 3840, 2160}, 2), {1800, 1050, 24, 24}, 104);
  EXPECT_EQ(*hidpi, (tray::PanelPoint{1692, 944}));
  auto off = tray::panel_position(single_display(full_hd), {5000, 5000, 24, 24}, 104);
  EXPECT_EQ(off.error().kind(), ErrorKind::NoDisplay);
}

// hide and show also flip visible, because the next click decides from it whether to open the
// panel.
struct FakePanel final : tray::PanelWindow {
  bool visible = false;
  std::vector<std::string> calls;
  Result<bool> is_visible() override { return visible; }
  Result<void> hide() override {
    visible = false;
    calls.push_back("hide");
    return {};
  }
  Result<void> show() override {
    visible = true;
    calls.push_back("show");
    return {};
  }
  Result<void> set_focus() override {
    calls.push_back("focus");
    return {};
  }
  Result<double> logical_inner_height() override { return 104; }
  Result<void> set_logical_size(double w, double h) override {
    calls.push_back("size " + std::to_string(int(w)) + "x" + std::to_string(int(h)));
    return {};
  }
  Result<void> set_logical_position(double x, double y) override {
    calls.push_back("move " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    return {};
  }
};

TEST(TrayClick, TogglesWithTheReopenGuard) {
  testing::ManualClock clock;
  tray::PanelControl control(clock.as_clock());
  FakePanel panel;
  tray::TrayContext context{[&]() -> Result<tray::PanelWindow*> { return &panel; }, [] { return 1.0; },
                            single_display(full_hd)};
  tray::TrayClick click{{1800, 1050, 24, 24}, false};

  // 50 is raised to the minimum height of 80. No click has told the control where the icon is, so
  // there is nothing to place the panel against.
  EXPECT_TRUE(control.resize_panel(&panel, 50, context.display_at));  // never opened: resized, not moved
  EXPECT_EQ(panel.calls, (std::vector<std::string>{"size 220x80"}));
  panel.calls.clear();

  control.on_tray_click(context, click);
  EXPECT_EQ(panel.calls, (std::vector<std::string>{"move 1692,944", "show", "focus"}));
  // The click first takes the focus away (hiding the panel), then its release arrives.
  control.hide_panel(&panel);
  // 100 ms after the hide the click still belongs to the press that closed the panel, so it must
  // not reopen it; 400 ms after the hide a click opens it again.
  clock.advance(std::chrono::milliseconds(100));
  control.on_tray_click(context, click);
  EXPECT_FALSE(panel.visible);
  clock.advance(std::chrono::milliseconds(300));
  control.on_tray_click(context, click);
  EXPECT_TRUE(panel.visible);

  panel.calls.clear();
  // 900 is cut to 560. The icon is known by now, so the panel is also moved to keep its place
  // above it: 1050 - 560 - 2 = 488.
  EXPECT_TRUE(control.resize_panel(&panel, 900, context.display_at));
  EXPECT_EQ(panel.calls, (std::vector<std::string>{"size 220x560", "move 1692,488"}));
  EXPECT_FALSE(control.resize_panel(&panel, std::nan(""), context.display_at));
  // Having no panel window counts as success, unlike a height that is not a number.
  EXPECT_TRUE(control.resize_panel(nullptr, 100, context.display_at));
}

TEST(TrayClick, APhysicalRectangleIsScaledAndNoDisplayIsLogged) {
  testing::LogCapture log;
  tray::PanelControl control;
  FakePanel panel;
  tray::TrayContext context{[&]() -> Result<tray::PanelWindow*> { return &panel; }, [] { return 2.0; },
                            single_display(full_hd)};
  // The flag marks the rectangle as physical, so it is divided by the context's scale of 2 before
  // it is stored and used for placing.
  control.on_tray_click(context, {{3600, 2100, 48, 48}, true});
  EXPECT_EQ(*control.last_tray_rect(), (platform::LogicalRect{1800, 1050, 24, 24}));
  EXPECT_EQ(panel.calls.front(), "move 1692,944");

  FakePanel other;
  tray::PanelControl lost;
  tray::TrayContext nowhere{[&]() -> Result<tray::PanelWindow*> { return &other; }, [] { return 1.0; },
                            single_display(full_hd)};
  // No display contains this icon. The failure shows only in the log, and the panel stays hidden.
  lost.on_tray_click(nowhere, {{5000, 5000, 24, 24}, false});
  EXPECT_FALSE(other.visible);
  EXPECT_TRUE(log.contains("tray panel failed: "));
}

}  // namespace
}  // namespace tavrin
