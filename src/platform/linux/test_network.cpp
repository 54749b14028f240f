/*
 * Parses a JSON file into network routes; a missing key leaves its field as constructed, and an
 * unreadable file or bad content comes back as an error value.
 */
#include "platform/linux/test_network.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace tavrin::platform::linux_desktop {

Result<NetworkRoutes> read_test_network(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return fail(AppError::runtime("cannot read the test network file " + file.string()));
  // Malformed JSON and values of the wrong type throw from the same base class, so one handler
  // covers both.
  try {
    auto document = nlohmann::json::parse(in);
    NetworkRoutes routes;
    if (document.contains("caFile")) routes.ca_file = document.at("caFile").get<std::string>();
    if (document.contains("connectTo")) routes.connect_to = document.at("connectTo").get<std::vector<std::string>>();
    return routes;
  } catch (const nlohmann::json::exception& error) {
    return fail(AppError::runtime("the test network file " + file.string() + " is not valid: " + error.what()));
  }
}

}  // namespace tavrin::platform::linux_desktop
