#include "platform/linux/x11_screen_source.h"

#include <gtest/gtest.h>

#include <memory>

#include "capture/region_capture.h"
#include "platform/linux/x11_error_trap.h"
#include "xvfb_server.h"

// Last: Xlib defines macros (None, Bool) that clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tavrin::platform::linux_desktop {
namespace {

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

// Pixel (x, y) of the test picture: every pixel differs, and R, G, B differ from each other.
std::array<std::uint8_t, 3> pattern(std::uint32_t x, std::uint32_t y) {
  return {static_cast<std::uint8_t>(x * 3), static_cast<std::uint8_t>(y * 5), static_cast<std::uint8_t>(200 - x - y)};
}

// Draws the pattern straight onto the root window at (left, top).
void draw_pattern(const std::string& display_name, int left, int top, std::uint32_t w, std::uint32_t h) {
  std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(display_name.c_str()));
  ASSERT_TRUE(display);
  const int screen = DefaultScreen(display.get());
  XImage* image =
      XCreateImage(display.get(), DefaultVisual(display.get(), screen), 24, ZPixmap, 0, nullptr, w, h, 32, 0);
  ASSERT_NE(image, nullptr);
  image->data = static_cast<char*>(std::calloc(static_cast<std::size_t>(image->bytes_per_line) * h, 1));
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const auto [r, g, b] = pattern(x, y);
      XPutPixel(image, static_cast<int>(x), static_cast<int>(y), (static_cast<unsigned long>(r) << 16) | (g << 8) | b);
    }
  }
  const Window root = RootWindow(display.get(), screen);
  GC gc = XCreateGC(display.get(), root, 0, nullptr);
  XPutImage(display.get(), root, gc, image, 0, 0, left, top, w, h);
  XFreeGC(display.get(), gc);
  XDestroyImage(image);
  XSync(display.get(), False);
}

class X11Capture : public ::testing::Test {
 protected:
  void SetUp() override {
    server = testing::XvfbServer::start(640, 480);
    ASSERT_TRUE(server) << "Xvfb did not start";
  }
  std::unique_ptr<testing::XvfbServer> server;
};

TEST_F(X11Capture, ReadsBackAPictureOnScreenInRgbOrder) {
  draw_pattern(server->display_name(), 200, 100, 40, 20);
  const X11ScreenSource screen(server->display_name());

  auto displays = screen.displays();
  ASSERT_TRUE(displays) << displays.error().log_text();
  ASSERT_EQ(displays->size(), 1u);
  ASSERT_TRUE(displays->front());
  const DisplayInfo display = *displays->front();
  EXPECT_EQ(display.bounds, (Rect{0, 0, 640, 480}));
  EXPECT_EQ(display.scale_factor, 1.0f);
  // Xvfb names no primary output: the first monitor stands in for it.
  EXPECT_TRUE(display.is_primary);

  // The whole pipeline step: a 40 x 20 region centred on (220, 110).
  auto captured = capture_region(screen, CaptureSettings{40, 20, std::nullopt}, 220, 110);
  ASSERT_TRUE(captured) << captured.error().log_text();
  EXPECT_EQ(captured->region, (Rect{200, 100, 40, 20}));
  ASSERT_EQ(captured->image.pixels.size(), 40u * 20u * 3u);
  for (std::uint32_t y = 0; y < 20; ++y) {
    for (std::uint32_t x = 0; x < 40; ++x) {
      const auto expected = pattern(x, y);
      const std::uint8_t* got = captured->image.pixel(x, y);
      ASSERT_EQ((std::array<std::uint8_t, 3>{got[0], got[1], got[2]}), expected) << "at " << x << "," << y;
    }
  }
}

TEST_F(X11Capture, AnAreaOffTheScreenFailsInsteadOfEndingTheProcess) {
  const X11ScreenSource screen(server->display_name());
  const DisplayInfo display{0, Rect{0, 0, 640, 480}, 1.0f, true};
  auto pixels = screen.capture(display, Rect{600, 400, 100, 100});
  ASSERT_FALSE(pixels);
  EXPECT_EQ(pixels.error().kind(), ErrorKind::Capture);
  EXPECT_NE(pixels.error().payload().find("BadMatch"), std::string::npos) << pixels.error().payload();
  // The source still works afterwards.
  EXPECT_TRUE(screen.capture(display, Rect{0, 0, 10, 10}));
}

// A capture comes right after the overlay is shown, while the server maps and paints it:
// each extra round trip waits behind that. A request with a reply settles its trap.
TEST_F(X11Capture, ATrapAfterARequestWithAReplySendsNothingMore) {
  std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(server->display_name().c_str()));
  ASSERT_TRUE(display);
  const Window root = DefaultRootWindow(display.get());
  unsigned long after_image = 0;
  {
    X11ErrorTrap trap(display.get());
    XImage* image = XGetImage(display.get(), root, 0, 0, 8, 8, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    XDestroyImage(image);
    after_image = NextRequest(display.get());
    EXPECT_EQ(trap.sync_error(), std::nullopt);
  }
  EXPECT_EQ(NextRequest(display.get()), after_image);

  // A request without a reply is still waited for, and its error caught.
  X11ErrorTrap trap(display.get());
  XUnmapWindow(display.get(), 0x7fffffff);
  const auto error = trap.sync_error();
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("BadWindow"), std::string::npos) << *error;
}

TEST(X11CaptureWithoutServer, NoServerIsACaptureError) {
  const X11ScreenSource screen(":-1");
  auto displays = screen.displays();
  ASSERT_FALSE(displays);
  EXPECT_EQ(displays.error().kind(), ErrorKind::Capture);
}

}  // namespace
}  // namespace tavrin::platform::linux_desktop
