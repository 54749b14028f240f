#pragma once
// The program's JSON files in the per-user configuration folder. Loading never fails:
// a missing or unreadable file gives the default, and a file that does not parse is
// moved aside as "<name>.corrupt". Saving writes a complete temporary file beside the
// target, flushes it to disk, moves it over the target and flushes the folder, so a
// crash leaves either the old file or the new one, never a mix or an empty file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "error/app_error.h"
#include "platform/folders.h"

namespace tavrin::config {

inline constexpr std::string_view settings_file_name = "settings.json";
inline constexpr std::string_view keybinds_file_name = "keybinds.json";
inline constexpr std::string_view history_file_name = "history.json";

// <roaming data>/<identifier>, created with any missing parents.
Result<std::filesystem::path> config_dir(const platform::Folders& folders);

// "settings.json.0.tmp" and the like.
std::string temp_file_name(std::string_view file_name, std::uint64_t n);
// "settings.json.corrupt" and the like.
std::string corrupt_file_name(std::string_view file_name);

// The file's bytes; none when the folder cannot be resolved, the file does not exist,
// or reading fails (logged as "could not read <name>: <reason>").
std::optional<std::string> read_config_file(const platform::Folders& folders, std::string_view file_name);

// Logs "<name> is unreadable (<reason>), starting from defaults" and renames the file
// to "<name>.corrupt", replacing an older one; a failed rename is ignored.
void set_aside_unreadable(const platform::Folders& folders, std::string_view file_name, const AppError& reason);

// The file read through `read` (text -> Result<T>), or `fallback` in every other case.
template <class T, class Read>
T load_or_default(const platform::Folders& folders, std::string_view file_name, Read&& read, T fallback) {
  auto text = read_config_file(folders, file_name);
  if (!text) return fallback;
  Result<T> value = read(std::string_view(*text));
  if (value) return std::move(*value);
  set_aside_unreadable(folders, file_name, value.error());
  return fallback;
}

// Writes `value` in the pretty form through "<name>.<n>.tmp" and a rename. On failure
// (Runtime, the system's text) the temporary file is gone and the target untouched.
Result<void> write_json_file(const platform::Folders& folders, std::string_view file_name,
                             const nlohmann::ordered_json& value);

}  // namespace tavrin::config
