/*
 * Finds the running executable through /proc and replaces the process image with a given program,
 * passing on the current command line.
 */
#include "platform/linux/linux_program_image.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tavrin::platform::linux_desktop {

Result<std::filesystem::path> LinuxProgramImage::executable() const {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return fail(AppError::runtime("could not find the program's file: " + error.message()));
  // A file replaced while running shows as "<path> (deleted)"; the path is still ours.
  std::string text = path.string();
  constexpr std::string_view deleted = " (deleted)";
  // "/opt/app (deleted)" becomes "/opt/app".
  if (text.ends_with(deleted)) text.resize(text.size() - deleted.size());
  return std::filesystem::path(text);
}

Result<void> LinuxProgramImage::restart(const std::filesystem::path& program) {
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  // Each argument ends with a NUL, so "app\0\0x\0" yields "app", an empty argument and "x"; empty
  // ones are kept to hold the positions.
  for (std::size_t start = 0; start < all.size();) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    arguments.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  // With no readable command line, the program's path serves as argv[0].
  if (arguments.empty()) arguments.push_back(program.string());
  std::vector<char*> argv;
  // These pointers reach into the strings of `arguments`, which must not change or go away before
  // execv.
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  // Reached only on failure, since a successful execv does not return.
  return fail(AppError::runtime("could not start " + program.string() + ": " + std::strerror(errno)));
}

}  // namespace tavrin::platform::linux_desktop
