// Points HOME and the XDG folders of every test process at a private temporary root,
// and removes it when the process ends.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace tavrin::testing {
namespace {

class PrivateFoldersEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    const auto& root = test_root();
    for (const char* sub : {"home", "config", "data", "runtime", "cache"})
      std::filesystem::create_directories(root / sub);
    ::chmod((root / "runtime").c_str(), 0700);
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(test_root(), ignored);
  }
};

[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new PrivateFoldersEnvironment);

}  // namespace
}  // namespace tavrin::testing
