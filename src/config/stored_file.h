#pragma once
// The file-system side of the stored files: reading one without ever blocking on
// something that is not a plain file, following a link in a file's place to the file it
// names, moving an unreadable file aside without replacing an earlier one, writing a
// file durably, and clearing the temporary files a killed save left behind.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "error/app_error.h"

namespace tavrin::config {

// "settings.json.0.tmp" and the like.
std::string temp_file_name(std::string_view file_name, std::uint64_t n);
// "settings.json.corrupt" for the first file set aside, then "settings.json.corrupt.1", ...
std::string corrupt_file_name(std::string_view file_name, std::uint32_t number = 0);

// What reading a stored file found.
struct FileRead {
  enum class Outcome {
    // Nothing there (a dangling link included).
    Missing,
    // `text` holds the whole file.
    Read,
    // Not a plain file (a folder, a FIFO, a device) or the system refused to read it;
    // `reason` says why. Such a file is left where it is.
    Unreadable,
    // Larger than the limit; `reason` says so.
    TooLarge,
  };
  Outcome outcome = Outcome::Missing;
  std::string text;
  std::string reason;
};

// Reads the file at `path`, following links. Only a plain file is opened, and without
// waiting for a writer, so a FIFO in its place cannot block; at most `size_limit` bytes
// are accepted.
FileRead read_stored_file(const std::filesystem::path& path, std::uint64_t size_limit);

// The file that saving `path` replaces: `path` itself, or where the chain of links in its
// place ends (which need not exist yet). Fails when the links loop.
Result<std::filesystem::path> link_target(const std::filesystem::path& path);

// Whether `path` is a plain file (after following links).
bool is_plain_file(const std::filesystem::path& path);

// Fails (Runtime) when something other than a plain file is at `path` (after following
// links): "Is a directory" or "not a regular file". Nothing there is fine.
Result<void> check_replaceable(const std::filesystem::path& path);

// Renames the plain file `path` to the first of its corrupt names that is free in the
// same folder; an existing file of that name is never replaced. The new path, or none
// when the file could not be moved.
std::optional<std::filesystem::path> move_aside(const std::filesystem::path& path);

// Creates or truncates `path` with mode 0600, writes `bytes` and flushes them to disk
// before closing. 0 or the errno of the failure.
int write_durably(const std::filesystem::path& path, std::string_view bytes);

// Makes a rename in `folder` durable. Best effort: some file systems cannot sync a folder.
void sync_folder(const std::filesystem::path& folder);

// Deletes every "<file_name>.<n>.tmp" in `folder`; other names are left alone.
void remove_temp_files(const std::filesystem::path& folder, std::string_view file_name);

}  // namespace tavrin::config
