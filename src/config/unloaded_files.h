#pragma once
// The stored files that were there at start-up but could not be loaded (unreadable, or
// unparsable and not movable aside). The program runs on defaults for them, so replacing
// one would lose what it holds: its saves are refused while something is still at its
// place. The marks are the process's, like the files.

#include <filesystem>
#include <optional>
#include <string>

namespace tavrin::config {

// Marks `file` (a path in the configuration folder) as not loaded, for `reason`.
void mark_unloaded(const std::filesystem::path& file, std::string reason);

// Why `file` was not loaded, while something is still at its place; once nothing is, the
// mark is dropped (the file the user had is gone, so a save loses nothing) and none is
// returned.
std::optional<std::string> unloaded_reason(const std::filesystem::path& file);

}  // namespace tavrin::config
