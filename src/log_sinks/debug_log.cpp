/*
 * Appends log lines to an optional file that can be switched on and off while the program runs.
 * Switching opens or closes the descriptor under a mutex; a write first reads an atomic flag, so a
 * disabled log takes no lock, and then writes under that same mutex. At start-up a disabled log
 * also has its folder removed, once the path has the expected shape.
 */
#include "log_sinks/debug_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "diagnostics/log.h"
#include "identity/identity.h"
#include "platform/private_folder.h"

namespace tavrin::log_sinks {
namespace {

constexpr std::string_view target = "jix_lumiro_lib::diagnostics";

AppError not_a_regular_file() { return AppError::runtime(std::string(debug_log_file_name) + " is not a regular file"); }

// On success the caller owns the descriptor and has to close it.
Result<int> open_log_file(const std::filesystem::path& folder) {
  if (auto made = platform::create_private_folder(folder); !made) return fail(std::move(made.error()));
  const auto path = folder / debug_log_file_name;
  // Only a plain file (or none yet) is opened, and without waiting for a reader, so a FIFO
  // in its place cannot block.
  struct stat info {};
  const bool exists = ::stat(path.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) return fail(not_a_regular_file());
  // A file of exactly 2,000,000 bytes is still appended to; one byte more and it is emptied.
  const bool oversized = exists && static_cast<std::uintmax_t>(info.st_size) > debug_log_size_limit;
  const int mode = O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (oversized ? O_TRUNC : O_APPEND);
  const int fd = ::open(path.c_str(), mode, 0600);
  if (fd < 0) return fail(AppError::runtime(std::strerror(errno)));
  // The path can change between the first check and the open, so the opened file itself is checked
  // again.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return fail(not_a_regular_file());
  }
  // A log left from before may be open to others.
  ::fchmod(fd, info.st_mode & 0600);
  return fd;
}

// A write may take only part of the bytes, so the loop goes on with the rest. An interrupted call
// is repeated; any other failure drops what is left.
void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

DebugLogFile::~DebugLogFile() {
  if (fd_ >= 0) ::close(fd_);
}

void DebugLogFile::write_line(std::string_view line) {
  if (!enabled_.load(std::memory_order_acquire)) return;
  std::lock_guard lock(mutex_);
  // The switch can change between the unlocked test and the lock, so the descriptor is tested
  // again here.
  if (fd_ < 0) return;
  std::string buffer;
  try {
    buffer.reserve(line.size() + 1);
    // The line and its line feed share one buffer, so they normally reach the file in a single
    // write.
    buffer.append(line).push_back('\n');
  } catch (...) {
    return;
  }
  write_all(fd_, buffer);
}

void DebugLogFile::set(const Result<std::filesystem::path>& folder, bool on) {
  std::optional<AppError> failure;
  {
    std::lock_guard lock(mutex_);
    enabled_.store(on, std::memory_order_release);
    if (!on) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = -1;
      return;
    }
    // Switching on twice keeps the open file, so it is not emptied again.
    if (fd_ >= 0) return;
    // An error in `folder` skips the opening and comes out as this result's error.
    auto opened = folder.and_then(open_log_file);
    if (opened) {
      fd_ = *opened;
      return;
    }
    // The switch was set before the opening was tried, so a failure has to take it back.
    enabled_.store(false, std::memory_order_release);
    failure = opened.error();
  }
  // Logged only after the lock is released: the sink takes the same lock.
  diagnostics::warn(target, "debug log could not open: " + failure->log_text());
}

bool DebugLogFile::is_open() const {
  std::lock_guard lock(mutex_);
  return fd_ >= 0;
}

DebugLogFile& debug_log_file() {
  static DebugLogFile file;
  return file;
}

Result<std::filesystem::path> log_folder(const platform::Folders& folders) {
  auto base = folders.local_data();
  if (!base) return fail(AppError::runtime("no log folder: " + base.error().log_text()));
  return *base / identity::app_identifier / "logs";
}

void set_debug_log(const platform::Folders& folders, bool on) {
  // Resolving the folder only matters when the file is to be opened.
  debug_log_file().set(on ? log_folder(folders) : Result<std::filesystem::path>(std::filesystem::path()), on);
}

bool is_deletable_log_folder(const std::filesystem::path& path) {
  if (!path.is_absolute()) return false;
  // Resolves ".." by text alone, so "/a/x/../logs" is judged as "/a/logs"; symbolic links are not
  // followed.
  auto normal = path.lexically_normal();
  if (normal.filename().empty()) normal = normal.parent_path();  // a trailing separator
  return normal.filename() == "logs" && normal.parent_path().filename() == identity::app_identifier;
}

void apply_debug_log_at_startup(const platform::Folders& folders, bool debug_log) {
  if (!debug_log) {
    if (auto folder = log_folder(folders); folder && is_deletable_log_folder(*folder)) {
      std::error_code ignored;
      std::filesystem::remove_all(*folder, ignored);
    }
  }
  set_debug_log(folders, debug_log);
}

}  // namespace tavrin::log_sinks
