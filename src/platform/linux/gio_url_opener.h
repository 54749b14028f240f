#pragma once

#include "platform/url_opener.h"

namespace tavrin::platform::linux_desktop {

// Opens URLs and folders with the user's default programs (GIO, which asks the desktop's
// handlers). Only https URLs reach it: the pages' scope allows nothing else.
class GioUrlOpener final : public UrlOpener {
 public:
  Result<void> open_url(std::string_view url) override;
  Result<void> open_path(const std::filesystem::path& path) override;
};

}  // namespace tavrin::platform::linux_desktop
