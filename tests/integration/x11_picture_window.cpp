/*
 * Puts a picture on an X server as a window, and asks a server where its pointer is. Pixels go
 * from the RGB picture into a client-side XImage, from there into a server-side pixmap, and the
 * pixmap becomes the window's background, so the server paints the window by itself and no event
 * loop is needed here. The window belongs to the connection that created it, so the returned
 * object holds that connection open.
 */
#include "x11_picture_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace tavrin::testing {

// Closing the display also makes the server drop the window and pixmap created on it, so neither
// is released by hand.
struct X11PictureWindow::Connection {
  Display* display = nullptr;
  ~Connection() {
    if (display) XCloseDisplay(display);
  }
};

X11PictureWindow::X11PictureWindow(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}
X11PictureWindow::~X11PictureWindow() = default;

Result<std::unique_ptr<X11PictureWindow>> X11PictureWindow::show(const std::string& display_name,
                                                                 const RgbImage& picture, int left, int top) {
  auto connection = std::make_unique<Connection>();
  connection->display = XOpenDisplay(display_name.c_str());
  Display* display = connection->display;
  if (!display) return fail(AppError::runtime("no X display " + display_name));
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  XImage* image = XCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, 0, nullptr, picture.width,
                               picture.height, 32, 0);
  if (!image) return fail(AppError::runtime("no XImage"));
  // XDestroyImage frees this buffer together with the image, so it has to come from the malloc
  // family. Rows are padded to 32 bits, hence bytes_per_line.
  image->data = static_cast<char*>(std::calloc(static_cast<std::size_t>(image->bytes_per_line) * picture.height, 1));
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      const std::uint8_t* p = picture.pixel(x, y);
      // The first byte goes highest: 255, 128, 0 becomes 0xFF8000.
      XPutPixel(image, static_cast<int>(x), static_cast<int>(y),
                (static_cast<unsigned long>(p[0]) << 16) | (static_cast<unsigned long>(p[1]) << 8) | p[2]);
    }
  }
  const Pixmap pixmap = XCreatePixmap(display, root, picture.width, picture.height, 24);
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, picture.width, picture.height);
  XFreeGC(display, gc);
  XDestroyImage(image);
  XSetWindowAttributes attributes{};
  attributes.background_pixmap = pixmap;
  // Keeps a window manager from moving or decorating the window, so it lands exactly at left, top.
  attributes.override_redirect = True;
  const Window window = XCreateWindow(display, root, left, top, picture.width, picture.height, 0, 24, InputOutput,
                                      DefaultVisual(display, screen), CWBackPixmap | CWOverrideRedirect, &attributes);
  XMapRaised(display, window);
  // Waits until the server has handled the requests, so the window is mapped before the caller
  // gets the object.
  XSync(display, False);
  return std::unique_ptr<X11PictureWindow>(new X11PictureWindow(std::move(connection)));
}

Result<platform::CursorPoint> query_pointer(const std::string& display_name) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (!display) return fail(AppError::runtime("no X display " + display_name));
  Window root_return = 0, child = 0;
  int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
  unsigned int mask = 0;
  const bool same_screen =
      XQueryPointer(display, DefaultRootWindow(display), &root_return, &child, &root_x, &root_y, &win_x, &win_y, &mask);
  XCloseDisplay(display);
  if (!same_screen) return fail(AppError::runtime("pointer on another screen"));
  return platform::CursorPoint{static_cast<double>(root_x), static_cast<double>(root_y)};
}

}  // namespace tavrin::testing
