#pragma once
// Test builds only: reads the routes of the test's local HTTPS servers from a JSON file,
// {"caFile": "/abs/ca.pem", "connectTo": ["api.tavrin.app:443:127.0.0.1:40123", ...]}.

#include <filesystem>

#include "error/app_error.h"
#include "platform/network_routes.h"

namespace tavrin::platform::linux_desktop {

Result<NetworkRoutes> read_test_network(const std::filesystem::path& file);

}  // namespace tavrin::platform::linux_desktop
