#pragma once
// The running program's own file, and starting it afresh in place of this process.

#include <filesystem>

#include "error/app_error.h"

namespace tavrin::platform {

class ProgramImage {
 public:
  virtual ~ProgramImage() = default;
  // The file this process was started from.
  virtual Result<std::filesystem::path> executable() const = 0;
  // Replaces this process with `program`, given this process's arguments. Returns only
  // when that failed (a test double may return success).
  virtual Result<void> restart(const std::filesystem::path& program) = 0;
};

}  // namespace tavrin::platform
