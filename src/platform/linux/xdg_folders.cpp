/*
 * Resolves the per-user config, data and cache folders from the environment on each call, without
 * creating them or checking that they exist.
 */
#include "platform/linux/xdg_folders.h"

#include <cstdlib>

namespace tavrin::platform::linux_desktop {
namespace {

Result<std::filesystem::path> xdg_folder(const char* variable, const char* fallback_under_home) {
  // An empty value fails the slash test too and counts as unset. With HOME=/home/user, a relative
  // XDG_CONFIG_HOME gives /home/user/.config.
  if (const char* value = std::getenv(variable); value && *value == '/') return std::filesystem::path(value);
  const char* home = std::getenv("HOME");
  if (!home || *home != '/') return fail(AppError::runtime(std::string("neither ") + variable + " nor HOME is set"));
  return std::filesystem::path(home) / fallback_under_home;
}

}  // namespace

Result<std::filesystem::path> XdgFolders::roaming_data() const { return xdg_folder("XDG_CONFIG_HOME", ".config"); }

Result<std::filesystem::path> XdgFolders::local_data() const { return xdg_folder("XDG_DATA_HOME", ".local/share"); }

Result<std::filesystem::path> xdg_cache_home() { return xdg_folder("XDG_CACHE_HOME", ".cache"); }

}  // namespace tavrin::platform::linux_desktop
