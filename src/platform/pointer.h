#pragma once

#include <cstdint>
#include <optional>

#include "error/app_error.h"
#include "platform/desktop_geometry.h"

namespace tavrin::platform {

class Pointer {
 public:
  virtual ~Pointer() = default;
  // Physical desktop pixels.
  virtual Result<CursorPoint> cursor_position() = 0;
  // The process that owns the topmost window at the point (physical desktop pixels); none
  // when no window is there or it names no process.
  virtual Result<std::optional<std::uint32_t>> window_owner_at(CursorPoint point) = 0;
};

}  // namespace tavrin::platform
