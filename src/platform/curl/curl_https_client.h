#pragma once
// The HTTPS client on libcurl: one request per call, HTTPS only, no redirects followed,
// certificate and host-name checks on, the configured time-outs and a cap on the reply
// size. The requests of one client share resolved names and TLS sessions.

#include <memory>

#include "error/app_error.h"
#include "platform/curl/https_client_config.h"
#include "platform/https_client.h"

namespace tavrin::platform::curl {

class SharedCaches;

class CurlHttpsClient final : public HttpsClient {
 public:
  static Result<std::shared_ptr<HttpsClient>> create(HttpsClientConfig config);
  ~CurlHttpsClient() override;

  HttpResult send(const HttpRequest& request) override;

 private:
  CurlHttpsClient(HttpsClientConfig config, std::unique_ptr<SharedCaches> caches);

  const HttpsClientConfig config_;
  const std::unique_ptr<SharedCaches> caches_;
};

}  // namespace tavrin::platform::curl
