/*
 * Creates a throwaway certificate authority and a server certificate signed by it, by running
 * openssl in a temporary folder.
 */
#include "test_ca.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace tavrin::testing {
namespace {

// Input comes from /dev/null so that openssl cannot sit waiting for an answer. A non-zero status
// throws.
void run(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1 </dev/null").c_str()) != 0)
    throw std::runtime_error("failed: " + command);
}

}  // namespace

TestCa::TestCa() {
  // Opens a single quote that each file name below closes, as in '/tmp/x/ca.key', so spaces in the
  // path do no harm.
  std::string d = "'" + dir_.path().string() + "/";
  std::ofstream(dir_.path() / "server.ext") << "subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                                               "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
  const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  run("openssl req -x509" + ec + " -keyout " + d + "ca.key' -out " + d + "ca.pem' -days 2 -subj '/CN=Tavrin Test CA'");
  run("openssl req" + ec + " -keyout " + d + "server.key' -out " + d + "server.csr' -subj '/CN=127.0.0.1'");
  run("openssl x509 -req -in " + d + "server.csr' -CA " + d + "ca.pem' -CAkey " + d + "ca.key' -CAcreateserial -out " +
      d + "server.pem' -days 2 -extfile " + d + "server.ext'");
}

}  // namespace tavrin::testing
