#pragma once

#include "platform/folders.h"

namespace tavrin::platform::linux_desktop {

// XDG base directories: $XDG_CONFIG_HOME (default ~/.config) and $XDG_DATA_HOME
// (default ~/.local/share). Relative values are ignored, as the XDG rules say.
class XdgFolders final : public Folders {
 public:
  Result<std::filesystem::path> roaming_data() const override;
  Result<std::filesystem::path> local_data() const override;
};

// $XDG_CACHE_HOME (default ~/.cache): the user's own folder for files that may be lost.
Result<std::filesystem::path> xdg_cache_home();

}  // namespace tavrin::platform::linux_desktop
