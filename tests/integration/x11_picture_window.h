#pragma once
// Test helpers on a (private) X server: a window showing a picture, and the pointer.

#include <memory>
#include <string>

#include "error/app_error.h"
#include "image/rgb_image.h"
#include "platform/desktop_geometry.h"

namespace tavrin::testing {

// A mapped, undecorated window whose background is the picture; it lives (with its own
// connection) as long as this object.
class X11PictureWindow {
 public:
  static Result<std::unique_ptr<X11PictureWindow>> show(const std::string& display_name, const RgbImage& picture,
                                                        int left, int top);
  ~X11PictureWindow();

 private:
  struct Connection;
  explicit X11PictureWindow(std::unique_ptr<Connection> connection);
  std::unique_ptr<Connection> connection_;
};

// Where the pointer is, in root-window pixels.
Result<platform::CursorPoint> query_pointer(const std::string& display_name);

}  // namespace tavrin::testing
