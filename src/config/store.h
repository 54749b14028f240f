#pragma once
// The program's JSON files in the per-user configuration folder. Loading never fails:
// a missing or unreadable file gives the default, and a file that does not parse is
// moved aside as "<name>.corrupt" (or "<name>.corrupt.1" and on, never replacing an
// earlier one). Saving writes a complete temporary file beside the target, flushes it
// to disk, moves it over the target and flushes the folder, so a crash leaves either the
// old file or the new one, never a mix or an empty file. A link in a file's place is
// followed: the file it names is read, replaced and set aside in its own folder.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "config/stored_file.h"
#include "error/app_error.h"
#include "platform/folders.h"

namespace tavrin::config {

inline constexpr std::string_view settings_file_name = "settings.json";
inline constexpr std::string_view keybinds_file_name = "keybinds.json";
inline constexpr std::string_view history_file_name = "history.json";

// Far beyond what the program writes; a larger file is unreadable.
inline constexpr std::uint64_t settings_size_limit = 1 << 20;
inline constexpr std::uint64_t keybinds_size_limit = 1 << 20;
inline constexpr std::uint64_t history_size_limit = 16 << 20;

// The size limit of one of the three files.
std::uint64_t size_limit(std::string_view file_name);

// <roaming data>/<identifier>, created with any missing parents, readable by the user alone.
Result<std::filesystem::path> config_dir(const platform::Folders& folders);

// The file's bytes; none when the file does not exist (silent), when the folder cannot be
// opened or the file is not a plain file or reading fails (logged as "could not read
// <name>: <reason>", with a notice for the file; the file stays), or when it is over its
// size limit (set aside as unreadable). A file that may be there and was not loaded is
// held back: its saves are refused while it is still there.
std::optional<std::string> read_config_file(const platform::Folders& folders, std::string_view file_name);

// Logs "<name> is unreadable (<reason>), starting from defaults" and a notice, and moves
// the file to its first free corrupt name; a file that cannot be moved is held back.
void set_aside_unreadable(const platform::Folders& folders, std::string_view file_name, const AppError& reason);

// Deletes the temporary files that saves of `file_name` killed half-way left behind, in
// the configuration folder and beside the target of a link in the file's place. Run at
// start-up, before the first save.
void remove_stale_temp_files(const platform::Folders& folders, std::string_view file_name);

// The start-up load of one file: the file read through `read` (text -> Result<T>), or
// `fallback` in every other case.
template <class T, class Read>
T load_or_default(const platform::Folders& folders, std::string_view file_name, Read&& read, T fallback) {
  remove_stale_temp_files(folders, file_name);
  auto text = read_config_file(folders, file_name);
  if (!text) return fallback;
  Result<T> value = read(std::string_view(*text));
  if (value) return std::move(*value);
  set_aside_unreadable(folders, file_name, value.error());
  return fallback;
}

// Writes `value` in the pretty form through "<name>.<n>.tmp" and a rename, with mode
// 0600. On failure (Runtime, the system's text) the temporary file is gone and the
// target untouched; something other than a plain file in the target's place is never
// replaced ("not a regular file"), nor is a file held back at start-up, and nothing
// over the file's size limit is written (its reader would refuse it).
Result<void> write_json_file(const platform::Folders& folders, std::string_view file_name,
                             const nlohmann::ordered_json& value);
// The same with the text already in the pretty form.
Result<void> write_json_text(const platform::Folders& folders, std::string_view file_name, std::string_view text);

}  // namespace tavrin::config
