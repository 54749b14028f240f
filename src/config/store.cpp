#include "config/store.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

#include "diagnostics/log.h"
#include "identity.h"
#include "json/json_text.h"

namespace tavrin::config {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view log_target = "jix_lumiro_lib::config::store";

// Numbers the temporary files of every save in this process, so names never collide.
std::atomic<std::uint64_t> temp_file_counter{0};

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

// 0 or the errno of the failure.
int read_all(int fd, std::string& out) {
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    out.append(buffer, static_cast<std::size_t>(n));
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

// Writes the bytes and flushes them to disk before the file is closed.
int write_durably(const fs::path& path, std::string_view bytes) {
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (file.get() < 0) return errno;
  if (const int error = write_all(file.get(), bytes)) return error;
  if (::fsync(file.get()) != 0) return errno;
  return file.close();
}

// Makes the rename itself durable. Best effort: some file systems cannot sync a folder.
void sync_folder(const fs::path& folder) {
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

}  // namespace

Result<fs::path> config_dir(const platform::Folders& folders) {
  auto base = folders.roaming_data();
  if (!base) return fail(std::move(base.error()));
  auto folder = *base / identity::app_identifier;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return fail(AppError::runtime(error.message()));
  return folder;
}

std::string temp_file_name(std::string_view file_name, std::uint64_t n) {
  return std::string(file_name) + "." + std::to_string(n) + ".tmp";
}

std::string corrupt_file_name(std::string_view file_name) { return std::string(file_name) + ".corrupt"; }

std::optional<std::string> read_config_file(const platform::Folders& folders, std::string_view file_name) {
  auto folder = config_dir(folders);
  if (!folder) return std::nullopt;
  FileDescriptor file(::open((*folder / file_name).c_str(), O_RDONLY | O_CLOEXEC));
  int error = file.get() < 0 ? errno : 0;
  std::string text;
  if (!error) error = read_all(file.get(), text);
  if (error == ENOENT) return std::nullopt;
  if (error) {
    diagnostics::warn(log_target, "could not read " + std::string(file_name) + ": " + system_text(error));
    return std::nullopt;
  }
  return text;
}

void set_aside_unreadable(const platform::Folders& folders, std::string_view file_name, const AppError& reason) {
  diagnostics::warn(log_target,
                    std::string(file_name) + " is unreadable (" + reason.display() + "), starting from defaults");
  auto folder = config_dir(folders);
  if (!folder) return;
  std::error_code ignored;
  fs::rename(*folder / file_name, *folder / corrupt_file_name(file_name), ignored);
}

Result<void> write_json_file(const platform::Folders& folders, std::string_view file_name,
                             const nlohmann::ordered_json& value) {
  auto folder = config_dir(folders);
  if (!folder) return fail(std::move(folder.error()));
  auto text = json::pretty_text(value);
  if (!text) return fail(std::move(text.error()));

  const auto temp = *folder / temp_file_name(file_name, temp_file_counter.fetch_add(1));
  int error = write_durably(temp, *text);
  if (!error && ::rename(temp.c_str(), (*folder / file_name).c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temp.c_str());
    return fail(AppError::runtime(system_text(error)));
  }
  sync_folder(*folder);
  return {};
}

}  // namespace tavrin::config
