/*
 * Runs the minisign command in a temporary directory to make a key pair and signatures, and
 * provides the file reading and base64 encoding used with them. Constructing the object generates
 * the pair, which later sign calls use.
 */
#include "minisign_keys.h"

#include <sodium.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tavrin::testing {
namespace {

void run(const std::string& command) {
  // Empty input makes a prompt see end of file instead of blocking the test run.
  if (std::system((command + " >/dev/null 2>&1 </dev/null").c_str()) != 0) {
    throw std::runtime_error("failed: " + command);
  }
}

}  // namespace

// The paths are built from dir_, which is declared before them and so is initialised first.
MinisignKeys::MinisignKeys() : public_key_(dir_.path() / "test.pub"), secret_key_(dir_.path() / "test.key") {
  run("minisign -G -W -p '" + public_key_.string() + "' -s '" + secret_key_.string() + "'");
}

std::string MinisignKeys::public_key_base64() const { return base64(read_file(public_key_)); }

std::string MinisignKeys::sign(const std::filesystem::path& file, Format format,
                               const std::string& trusted_comment) const {
  // Each call reuses this path, so the text is read back before returning.
  auto signature = dir_.path() / "signature.minisig";
  run(std::string("minisign -S -W") + (format == Format::Legacy ? " -l" : "") + " -s '" + secret_key_.string() +
      "' -x '" + signature.string() + "' -t '" + trusted_comment + "' -m '" + file.string() + "'");
  return read_file(signature);
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string base64(const std::string& bytes) {
  // The length macro counts the terminating zero: 3 bytes give 5, four characters and the zero.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

}  // namespace tavrin::testing
