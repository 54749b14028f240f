#pragma once

#include "error/app_error.h"
#include "platform/desktop_geometry.h"

namespace tavrin::platform {

class Pointer {
 public:
  virtual ~Pointer() = default;
  // Physical desktop pixels.
  virtual Result<CursorPoint> cursor_position() = 0;
};

}  // namespace tavrin::platform
