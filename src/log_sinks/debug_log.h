#pragma once
// The optional debug log file "lumiro.log" in the per-user log folder.

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>

#include "error/app_error.h"
#include "platform/folders.h"

namespace tavrin::log_sinks {

inline constexpr std::string_view debug_log_file_name = "lumiro.log";
// A file larger than this is emptied when it is opened.
inline constexpr std::uintmax_t debug_log_size_limit = 2'000'000;

// The open file and the switch the sink reads without locking.
class DebugLogFile {
 public:
  DebugLogFile() = default;
  DebugLogFile(const DebugLogFile&) = delete;
  DebugLogFile& operator=(const DebugLogFile&) = delete;
  ~DebugLogFile();

  // Appends the line and a line feed while the file is on; write errors are ignored.
  void write_line(std::string_view line);
  // Opens (creating the folder, emptying an oversized file) or closes the file.
  // A failure to open leaves it off and logs "debug log could not open: ...".
  // `folder` is the resolved log folder, or the error that resolving it gave.
  void set(const Result<std::filesystem::path>& folder, bool on);
  bool is_open() const;

 private:
  std::atomic<bool> enabled_{false};
  mutable std::mutex mutex_;
  int fd_ = -1;
};

DebugLogFile& debug_log_file();

// The log folder (<local data>/<identifier>/logs), not created.
Result<std::filesystem::path> log_folder(const platform::Folders& folders);

// Opens or closes the debug log file in the log folder.
void set_debug_log(const platform::Folders& folders, bool on);

// Start-up rule: with the debug log off, the whole log folder is deleted; then the
// switch is applied.
void apply_debug_log_at_startup(const platform::Folders& folders, bool debug_log);

// Whether a recursive delete of `path` is safe: absolute and ending in <identifier>/logs.
bool is_deletable_log_folder(const std::filesystem::path& path);

}  // namespace tavrin::log_sinks
