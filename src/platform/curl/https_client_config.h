#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "identity/identity.h"

namespace tavrin::platform::curl {

struct HttpsClientConfig {
  std::string user_agent = "JixLumiro/" + std::string(identity::version);
  std::chrono::milliseconds connect_timeout{3000};
  // For the whole request, reply body included.
  std::chrono::milliseconds total_timeout{6000};
  // A reply longer than this fails the request, so a bad mirror cannot flood memory.
  std::size_t max_body_bytes = 1024 * 1024;
  // Trust these certificates instead of the system's store (tests use their own CA).
  std::optional<std::filesystem::path> ca_file;
  // Tests route host names to local servers: curl's "HOST:PORT:CONNECT-HOST:CONNECT-PORT".
  std::vector<std::string> connect_to;
};

}  // namespace tavrin::platform::curl
