#pragma once
// Key pairs and signatures made at test time with Debian's minisign tool.

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace tavrin::testing {

class MinisignKeys {
 public:
  MinisignKeys();
  const std::filesystem::path& public_key_file() const { return public_key_; }
  // The base64 form of the public-key file, as the program carries its key.
  std::string public_key_base64() const;
  enum class Format { Prehashed, Legacy };
  // The signature file's text for `file`, signed with this pair.
  std::string sign(const std::filesystem::path& file, Format format = Format::Prehashed,
                   const std::string& trusted_comment = "timestamp:1700000000\tfile:tavrin") const;

 private:
  TempDir dir_;
  std::filesystem::path public_key_;
  std::filesystem::path secret_key_;
};

std::string read_file(const std::filesystem::path& path);
std::string base64(const std::string& bytes);

}  // namespace tavrin::testing
