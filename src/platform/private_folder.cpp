#include "platform/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace tavrin::platform {
namespace {

constexpr mode_t private_mode = 0700;

AppError system_error(int error) { return AppError::runtime(std::error_code(error, std::system_category()).message()); }

}  // namespace

Result<void> create_private_folder(const std::filesystem::path& folder) {
  // The missing folders, innermost first.
  std::vector<std::filesystem::path> missing;
  struct stat info {};
  std::filesystem::path at = folder;
  while (!at.empty() && ::stat(at.c_str(), &info) != 0) {
    if (errno != ENOENT) return fail(system_error(errno));
    missing.push_back(at);
    if (at == at.parent_path()) break;
    at = at.parent_path();
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), private_mode) != 0 && errno != EEXIST) return fail(system_error(errno));
  }
  if (::stat(folder.c_str(), &info) != 0) return fail(system_error(errno));
  if (!S_ISDIR(info.st_mode)) return fail(system_error(ENOTDIR));
  if ((info.st_mode & 077) != 0 && info.st_uid == ::geteuid()) {
    if (::chmod(folder.c_str(), info.st_mode & 07700) != 0) return fail(system_error(errno));
  }
  return {};
}

}  // namespace tavrin::platform
