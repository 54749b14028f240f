#pragma once
// Builds the look-up client on the libcurl HTTPS client: the platform's and the
// mirror's hosts by default; tests hand in other bases and their own CA.

#include <memory>

#include "detect/lookup_client.h"
#include "error/app_error.h"
#include "platform/curl/https_client_config.h"

namespace tavrin::platform::curl {

struct LookupClientOptions {
  HttpsClientConfig http;
  detect::LookupHosts hosts;
};

Result<std::shared_ptr<LookupClient>> build_lookup_client(const LookupClientOptions& options = {});

}  // namespace tavrin::platform::curl
