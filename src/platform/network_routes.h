#pragma once
// Where the program's HTTPS requests go when a test points them at local servers: host
// names mapped to local addresses and the test CA that signs the servers' certificates.
// Empty in the program people run, which trusts the system's store and resolves names.

#include <optional>
#include <string>
#include <vector>

namespace tavrin::platform {

struct NetworkRoutes {
  std::optional<std::string> ca_file;
  // curl's "HOST:PORT:CONNECT-HOST:CONNECT-PORT" entries.
  std::vector<std::string> connect_to;
};

}  // namespace tavrin::platform
