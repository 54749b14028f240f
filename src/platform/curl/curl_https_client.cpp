/*
 * Sends one request per call on an easy handle of its own and gathers the reply body in memory.
 * The factory starts libcurl, checks the CA file and builds the shared caches, so a client that
 * exists has all three behind it. After that the configuration and the pointer to the caches stay
 * constant, and the caches are the one thing that calls have in common. Each failure, from a
 * refused URL to a broken transfer, comes back as an HttpError.
 */
#include "platform/curl/curl_https_client.h"

#include <string_view>

#include "platform/curl/curl_global.h"
#include "platform/curl/curl_request.h"
#include "platform/https_url.h"

namespace tavrin::platform::curl {
namespace {

class BodyText final : public ResponseReader {
 public:
  bool on_body(std::string_view block) override {
    body.append(block);
    return true;
  }

  std::string body;
};

}  // namespace

Result<std::shared_ptr<HttpsClient>> CurlHttpsClient::create(HttpsClientConfig config) {
  if (auto started = initialize_curl(); !started) return fail(started.error());
  if (config.ca_file) {
    // With an error code passed in, is_regular_file returns false instead of throwing, so an
    // unreadable path is reported as not found.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(*config.ca_file, ignored)) {
      return fail(AppError::runtime("certificate file not found: " + config.ca_file->string()));
    }
  }
  auto caches = SharedCaches::create();
  if (!caches) return fail(AppError::runtime("libcurl could not create a share handle"));
  return std::shared_ptr<HttpsClient>(new CurlHttpsClient(std::move(config), std::move(caches)));
}

CurlHttpsClient::CurlHttpsClient(HttpsClientConfig config, std::unique_ptr<SharedCaches> caches)
    : config_(std::move(config)), caches_(std::move(caches)) {}

// Defined here because SharedCaches is only declared in the header, and unique_ptr needs the full
// type to delete it.
CurlHttpsClient::~CurlHttpsClient() = default;

HttpResult CurlHttpsClient::send(const HttpRequest& request) {
  // Checked before a handle is opened; HttpsOnly below holds libcurl to the same rule.
  if (!is_https_url(request.url)) return tl::unexpected(HttpError{"refused a URL that is not https: " + request.url});
  auto easy = CurlRequest::open({.user_agent = config_.user_agent,
                                 .schemes = Schemes::HttpsOnly,
                                 .redirects = Redirects::NotFollowed,
                                 .time_limits = {.connect = config_.connect_timeout, .total = config_.total_timeout},
                                 .max_body_bytes = config_.max_body_bytes,
                                 .ca_file = config_.ca_file,
                                 .connect_to = config_.connect_to,
                                 .caches = caches_.get()});
  if (!easy) return tl::unexpected(HttpError{"libcurl could not create a request handle"});

  std::string url = request.url;
  char separator = '?';
  for (const auto& [key, value] : request.query) {
    auto k = easy->escape(key);
    auto v = easy->escape(value);
    if (!k || !v) return tl::unexpected(HttpError{"could not encode the query"});
    url += separator;
    url += *k;
    url += '=';
    url += *v;
    separator = '&';
  }
  easy->set_url(url);

  if (request.method == HttpMethod::Post) {
    if (!easy->add_header("Content-Type: application/json")) {
      return tl::unexpected(HttpError{"could not build the request headers"});
    }
    easy->set_body(request.json_body);
  }

  BodyText reader;
  const RequestOutcome outcome = easy->perform(reader);
  // Tested before the general code, because a body cut off by the cap also ends with a libcurl
  // error.
  if (outcome.body_too_large) {
    return tl::unexpected(HttpError{"reply body larger than " + std::to_string(config_.max_body_bytes) + " bytes"});
  }
  if (outcome.code != CURLE_OK) {
    std::string text = curl_easy_strerror(outcome.code);
    if (!outcome.detail.empty()) text += ": " + outcome.detail;
    return tl::unexpected(HttpError{std::move(text)});
  }
  return HttpResponse{easy->status(), std::move(reader.body)};
}

}  // namespace tavrin::platform::curl
