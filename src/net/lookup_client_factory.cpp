/*
 * Builds a lookup client on top of a new libcurl HTTPS client, and returns that client's error if
 * it cannot be created.
 */
#include "net/lookup_client_factory.h"

#include "net/curl_https_client.h"

namespace tavrin::net {

Result<std::shared_ptr<LookupClient>> build_lookup_client(const LookupClientOptions& options) {
  auto http = CurlHttpsClient::create(options.http);
  if (!http) return fail(http.error());
  return std::make_shared<LookupClient>(std::move(*http), options.hosts);
}

}  // namespace tavrin::net
