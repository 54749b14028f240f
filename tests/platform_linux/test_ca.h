#pragma once
// A certificate authority made for one test with openssl, and a server certificate it
// signed for 127.0.0.1.

#include <filesystem>

#include "support/temp_dir.h"

namespace tavrin::testing {

class TestCa {
 public:
  TestCa();
  std::filesystem::path ca_certificate() const { return dir_.path() / "ca.pem"; }
  std::filesystem::path server_certificate() const { return dir_.path() / "server.pem"; }
  std::filesystem::path server_key() const { return dir_.path() / "server.key"; }

 private:
  TempDir dir_;
};

}  // namespace tavrin::testing
