#pragma once
// The running program as Linux sees it: /proc/self/exe, and exec to start afresh in the
// same process, so that no second instance ever runs beside this one.

#include "platform/program_image.h"

namespace tavrin::platform::linux_desktop {

class LinuxProgramImage final : public ProgramImage {
 public:
  Result<std::filesystem::path> executable() const override;
  Result<void> restart(const std::filesystem::path& program) override;
};

}  // namespace tavrin::platform::linux_desktop
