#pragma once
// Where the system keeps per-user files. The core asks this interface; each platform
// answers from its own conventions (XDG base directories on Linux).

#include <filesystem>

#include "error/app_error.h"

namespace tavrin::platform {

class Folders {
 public:
  virtual ~Folders() = default;
  // The per-user folder for settings that follow the user (XDG_CONFIG_HOME on Linux).
  virtual Result<std::filesystem::path> roaming_data() const = 0;
  // The per-user folder for machine-local data such as logs (XDG_DATA_HOME on Linux).
  virtual Result<std::filesystem::path> local_data() const = 0;
};

// A fixed pair of folders, for tests and tools.
class FixedFolders final : public Folders {
 public:
  FixedFolders(std::filesystem::path roaming, std::filesystem::path local)
      : roaming_(std::move(roaming)), local_(std::move(local)) {}
  Result<std::filesystem::path> roaming_data() const override { return roaming_; }
  Result<std::filesystem::path> local_data() const override { return local_; }

 private:
  std::filesystem::path roaming_;
  std::filesystem::path local_;
};

}  // namespace tavrin::platform
