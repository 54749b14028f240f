#pragma once
// The HTTPS client on libcurl: one easy handle per request, HTTPS only, certificate and
// host-name checks on, the configured time-outs and a cap on the reply size.

#include <memory>

#include "error/app_error.h"
#include "net/https_client.h"
#include "net/https_client_config.h"

namespace tavrin::net {

// Initialises libcurl for the process. Call once from the main thread before any other
// thread starts; later calls do nothing. `CurlHttpsClient::create` calls it as well.
Result<void> initialize_curl();

class CurlHttpsClient final : public HttpsClient {
 public:
  static Result<std::shared_ptr<HttpsClient>> create(HttpsClientConfig config);
  ~CurlHttpsClient() override;

  HttpResult send(const HttpRequest& request) override;

 private:
  struct Shared;
  CurlHttpsClient(HttpsClientConfig config, std::unique_ptr<Shared> shared);

  const HttpsClientConfig config_;
  const std::unique_ptr<Shared> shared_;
};

}  // namespace tavrin::net
