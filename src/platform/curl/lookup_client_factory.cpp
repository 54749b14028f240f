/*
 * Creates the HTTPS client first and moves it into the shared look-up client; if that fails, its
 * error is passed on.
 */
#include "platform/curl/lookup_client_factory.h"

#include "platform/curl/curl_https_client.h"

namespace tavrin::platform::curl {

Result<std::shared_ptr<LookupClient>> build_lookup_client(const LookupClientOptions& options) {
  auto http = CurlHttpsClient::create(options.http);
  if (!http) return fail(http.error());
  return std::make_shared<LookupClient>(std::move(*http), options.hosts);
}

}  // namespace tavrin::platform::curl
