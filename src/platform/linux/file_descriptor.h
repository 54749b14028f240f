/*
 * Holds either a descriptor it must close or a negative number meaning none. Moves go through
 * release(), which leaves -1 behind, so two objects never close the same descriptor.
 */
#pragma once
// Owns one file descriptor and closes it.

#include <unistd.h>

#include <utility>

namespace tavrin::platform::linux_desktop {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    // Without this check a self-move would close the descriptor and keep its dead number.
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = other.release();
    }
    return *this;
  }
  int get() const { return fd_; }
  // The caller becomes responsible for closing the result.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace tavrin::platform::linux_desktop
