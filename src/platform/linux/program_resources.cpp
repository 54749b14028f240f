/*
 * Resolves resource names beside the running binary: the kernel's /proc/self/exe link gives that
 * binary's path, whatever folder the program was started from.
 */
#include "platform/linux/program_resources.h"

#include <system_error>

namespace tavrin::platform::linux_desktop {

Result<std::filesystem::path> ProgramResources::resolve(std::string_view relative) const {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return fail(AppError::runtime("cannot locate the program: " + error.message()));
  return program.parent_path() / relative;
}

}  // namespace tavrin::platform::linux_desktop
