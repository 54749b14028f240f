#include "platform/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

#include "diagnostics/log.h"

namespace tavrin::platform {
namespace {

constexpr mode_t private_mode = 0700;
constexpr std::string_view log_target = "jix_lumiro_lib::private_folder";

std::string system_text(int error) { return std::error_code(error, std::system_category()).message(); }

AppError system_error(int error) { return AppError::runtime(system_text(error)); }

// Once per folder: the folders are resolved again for every read and save.
void warn_still_open(const std::filesystem::path& folder, int error) {
  static std::mutex mutex;
  static std::set<std::filesystem::path> warned;
  {
    std::lock_guard lock(mutex);
    if (!warned.insert(folder).second) return;
  }
  diagnostics::warn(log_target, "could not close " + folder.string() + " to other users (" + system_text(error) +
                                    "); going on with its rights as they are");
}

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
    // A folder that is there (on a read-only file system, say) still holds the user's
    // files: failing here would read them as missing and later save defaults over them.
    if (::chmod(folder.c_str(), info.st_mode & 07700) != 0) warn_still_open(folder, errno);
  }
  return {};
}

}  // namespace tavrin::platform
