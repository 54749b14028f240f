#pragma once

#include <cstdint>
#include <string>

#include "error/app_error.h"

namespace tavrin::platform {

// The window in front and the program that owns it.
struct ForegroundWindow {
  std::uint32_t process_id = 0;
  // Full path of the process's executable; for a program run through a compatibility
  // layer, the path of the program it runs (such as "C:\\Games\\Client.exe").
  std::string executable_path;
  // The program's own name for itself (its window class), or the executable's stem.
  std::string application_name;
};

// The class of the window in front.
enum class ForegroundClass : std::uint8_t { Game = 0, Own = 1, Other = 2, Undetermined = 255 };

class ForegroundWindowQuery {
 public:
  virtual ~ForegroundWindowQuery() = default;
  // Fails when there is no window in front or its owner cannot be examined.
  virtual Result<ForegroundWindow> foreground() = 0;
};

}  // namespace tavrin::platform
