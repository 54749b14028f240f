#pragma once

#include <filesystem>
#include <string_view>

#include "error/app_error.h"

namespace tavrin::platform {

// Hands URLs and folders to the system's default programs.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual Result<void> open_url(std::string_view url) = 0;
  virtual Result<void> open_path(const std::filesystem::path& path) = 0;
};

}  // namespace tavrin::platform
