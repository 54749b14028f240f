/*
 * Makes uniquely named folders with mkdtemp: one root per process, and one inside it for each
 * TempDir.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>

namespace tavrin::testing {
namespace {

std::filesystem::path make_unique_dir(const std::filesystem::path& parent) {
  std::string pattern = (parent / "tavrin-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

const std::filesystem::path& test_root() {
  // Created on first use and shared by later calls.
  static const std::filesystem::path root = make_unique_dir(std::filesystem::temp_directory_path());
  return root;
}

TempDir::TempDir() : path_(make_unique_dir(test_root())) {}

TempDir::~TempDir() {
  // Takes errors from the removal, so the destructor does not throw for them.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace tavrin::testing
