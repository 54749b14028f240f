#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen_source.h"

namespace tavrin::platform::fake {

// A desktop made of listed displays, each showing one fixed picture of its own size.
class FakeScreenSource final : public ScreenSource {
 public:
  struct Screen {
    // The error entry when this display's queries are to fail.
    Result<DisplayInfo> display;
    // RGBA, the display's size; black when empty.
    std::vector<std::uint8_t> pixels;
  };

  std::vector<Screen> screens;
  // When set, listing the displays fails (Capture) with this text.
  std::optional<std::string> list_error;
  // When set, every capture fails (Capture) with this text.
  std::optional<std::string> capture_error;
  // When set, captures return a picture of this size instead of the one asked for.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> wrong_capture_size;

  void add_display(const DisplayInfo& display, std::vector<std::uint8_t> rgba = {});

  Result<std::vector<Result<DisplayInfo>>> displays() const override;
  Result<RgbaImage> capture(const DisplayInfo& display, const Rect& area) const override;

  // What the last capture asked for.
  mutable std::optional<std::pair<std::uint32_t, Rect>> last_capture;
};

}  // namespace tavrin::platform::fake
