#pragma once
// Points, sizes and rectangles on the desktop, as the desktop's windows, displays and
// pointer report them.

#include <cstdint>

namespace tavrin::platform {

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

struct LogicalRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  bool operator==(const LogicalRect&) const = default;
};

}  // namespace tavrin::platform
