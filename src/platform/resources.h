#pragma once
// Files shipped with the program (the OCR models among them). The core asks this
// interface; each platform answers from where the program is installed.

#include <filesystem>
#include <string_view>

#include "error/app_error.h"

namespace tavrin::platform {

class Resources {
 public:
  virtual ~Resources() = default;
  // The path of `relative` inside the program's resource folder; it need not exist.
  virtual Result<std::filesystem::path> resolve(std::string_view relative) const = 0;
};

// Resources under a fixed folder, for tests and tools.
class FixedResources final : public Resources {
 public:
  explicit FixedResources(std::filesystem::path root) : root_(std::move(root)) {}
  Result<std::filesystem::path> resolve(std::string_view relative) const override { return root_ / relative; }

 private:
  std::filesystem::path root_;
};

}  // namespace tavrin::platform
