#pragma once

#include "platform/resources.h"

namespace tavrin::platform::linux_desktop {

// The resource folder is the folder that holds the running program (/proc/self/exe).
class ProgramResources final : public Resources {
 public:
  Result<std::filesystem::path> resolve(std::string_view relative) const override;
};

}  // namespace tavrin::platform::linux_desktop
