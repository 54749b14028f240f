#include "config/stored_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

namespace tavrin::config {
namespace {

namespace fs = std::filesystem;

// As many links as the kernel follows before it gives up with ELOOP.
constexpr int max_link_hops = 40;
// More set-aside files than anyone keeps; past this the file stays where it is.
constexpr std::uint32_t max_aside_number = 100'000;

std::string system_text(int error) { return std::error_code(error, std::system_category()).message(); }

// Closes the descriptor when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and reports the error close gives (a delayed write error, say).
  int close() {
    const int result = ::close(std::exchange(fd_, -1));
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

FileRead unreadable(std::string reason) { return {FileRead::Outcome::Unreadable, {}, std::move(reason)}; }

FileRead too_large(std::uint64_t size_limit) {
  return {FileRead::Outcome::TooLarge, {}, "larger than " + std::to_string(size_limit) + " bytes"};
}

// Why a file of this kind is not read, or none for a plain file.
std::optional<std::string> not_plain_reason(mode_t mode) {
  if (S_ISREG(mode)) return std::nullopt;
  if (S_ISDIR(mode)) return system_text(EISDIR);
  return "not a regular file";
}

// Reads at most `size_limit` + 1 bytes: enough to tell that a file grew past the limit.
FileRead read_bounded(int fd, std::uint64_t size_limit, std::uint64_t expected_size) {
  FileRead read{FileRead::Outcome::Read, {}, {}};
  read.text.reserve(static_cast<std::size_t>(std::min(expected_size, size_limit) + 1));
  char buffer[64 * 1024];
  for (;;) {
    const std::uint64_t room = size_limit + 1 - read.text.size();
    const ssize_t n = ::read(fd, buffer, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, room)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return unreadable(system_text(errno));
    if (n == 0) return read;
    read.text.append(buffer, static_cast<std::size_t>(n));
    if (read.text.size() > size_limit) return too_large(size_limit);
  }
}

int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// Renames without replacing: 0, or the errno (EEXIST when `to` is taken).
int rename_no_replace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a hard link never replaces either.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return 0;
  }
  if (errno == EEXIST) return EEXIST;
  // Nor hard links: only this program makes these names, so a check first is enough.
  struct stat info {};
  if (::lstat(to.c_str(), &info) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

bool is_temp_file_of(std::string_view name, std::string_view file_name) {
  constexpr std::string_view suffix = ".tmp";
  if (name.size() <= file_name.size() + 1 + suffix.size()) return false;
  if (!name.starts_with(file_name) || name[file_name.size()] != '.' || !name.ends_with(suffix)) return false;
  const auto number = name.substr(file_name.size() + 1, name.size() - file_name.size() - 1 - suffix.size());
  for (char c : number) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string temp_file_name(std::string_view file_name, std::uint64_t n) {
  return std::string(file_name) + "." + std::to_string(n) + ".tmp";
}

std::string corrupt_file_name(std::string_view file_name, std::uint32_t number) {
  std::string name = std::string(file_name) + ".corrupt";
  if (number > 0) name += "." + std::to_string(number);
  return name;
}

FileRead read_stored_file(const fs::path& path, std::uint64_t size_limit) {
  // Looked at before opening, so that nothing but a plain file is ever opened.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return {};
    return unreadable(system_text(errno));
  }
  if (auto reason = not_plain_reason(info.st_mode)) return unreadable(*reason);
  if (static_cast<std::uint64_t>(info.st_size) > size_limit) return too_large(size_limit);

  // Without waiting, and checked again: the name may point elsewhere by now.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) {
    if (errno == ENOENT) return {};
    return unreadable(system_text(errno));
  }
  if (::fstat(file.get(), &info) != 0) return unreadable(system_text(errno));
  if (auto reason = not_plain_reason(info.st_mode)) return unreadable(*reason);
  return read_bounded(file.get(), size_limit, static_cast<std::uint64_t>(info.st_size));
}

Result<fs::path> link_target(const fs::path& path) {
  fs::path at = path;
  for (int hop = 0; hop <= max_link_hops; ++hop) {
    struct stat info {};
    if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
    std::error_code error;
    const fs::path next = fs::read_symlink(at, error);
    if (error) return fail(AppError::runtime(error.message()));
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  return fail(AppError::runtime(system_text(ELOOP)));
}

bool is_plain_file(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

Result<void> check_replaceable(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {};
  if (auto reason = not_plain_reason(info.st_mode)) return fail(AppError::runtime(*reason));
  return {};
}

std::optional<fs::path> move_aside(const fs::path& path) {
  if (!is_plain_file(path)) return std::nullopt;
  const std::string name = path.filename().string();
  for (std::uint32_t number = 0; number <= max_aside_number; ++number) {
    fs::path aside = path.parent_path() / corrupt_file_name(name, number);
    const int error = rename_no_replace(path, aside);
    if (error == 0) return aside;
    if (error != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

int write_durably(const fs::path& path, std::string_view bytes) {
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (file.get() < 0) return errno;
  if (const int error = write_all(file.get(), bytes)) return error;
  if (::fsync(file.get()) != 0) return errno;
  return file.close();
}

void sync_folder(const fs::path& folder) {
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

void remove_temp_files(const fs::path& folder, std::string_view file_name) {
  std::vector<fs::path> stale;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (is_temp_file_of(it->path().filename().string(), file_name)) stale.push_back(it->path());
  }
  for (const auto& path : stale) ::unlink(path.c_str());
}

}  // namespace tavrin::config
