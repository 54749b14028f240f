#pragma once

#include <filesystem>

namespace tavrin::testing {

// A fresh folder under the test process's temporary root, removed when it goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The temporary root that the test environment made for this process; HOME and the
// XDG variables point inside it.
const std::filesystem::path& test_root();

}  // namespace tavrin::testing
