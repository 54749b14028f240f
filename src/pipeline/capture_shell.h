#pragma once
// The records that the capture's desktop side speaks (pipeline/capture_desktop.h): a
// display's rectangle, a window's position and size, the cursor, the window in front.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "error/app_error.h"
#include "pipeline/overlay_state.h"

namespace tavrin::pipeline {

// A display as the overlay placement needs it: its top-left corner and full size in
// physical desktop pixels, and its scale factor.
struct DisplayRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double scale = 1;

  bool operator==(const DisplayRect&) const = default;
};

struct WindowPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;

  bool operator==(const WindowPosition&) const = default;
};

struct WindowSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  bool operator==(const WindowSize&) const = default;
};

// The cursor in physical desktop pixels, as the system reports it.
struct CursorPoint {
  double x = 0;
  double y = 0;
};

// The class of the window in front.
enum class ForegroundClass : std::uint8_t { Game = 0, Own = 1, Other = 2, Undetermined = 255 };

}  // namespace tavrin::pipeline
