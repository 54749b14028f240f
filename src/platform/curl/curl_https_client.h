#pragma once
// The HTTPS client on libcurl: one easy handle per request, HTTPS only, certificate and
// host-name checks on, the configured time-outs and a cap on the reply size.

#include <memory>

#include "error/app_error.h"
#include "platform/https_client.h"
#include "platform/curl/https_client_config.h"

namespace tavrin::platform::curl {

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

}  // namespace tavrin::platform::curl
