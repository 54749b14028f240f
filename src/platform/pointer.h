#pragma once

#include "error/app_error.h"
#include "pipeline/capture_shell.h"

namespace tavrin::platform {

class Pointer {
 public:
  virtual ~Pointer() = default;
  // Physical desktop pixels.
  virtual Result<pipeline::CursorPoint> cursor_position() = 0;
};

}  // namespace tavrin::platform
