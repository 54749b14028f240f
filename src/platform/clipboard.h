#pragma once

#include <string_view>

#include "error/app_error.h"

namespace tavrin::platform {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Puts plain text on the system clipboard; callable from any thread.
  virtual Result<void> write_text(std::string_view text) = 0;
};

}  // namespace tavrin::platform
