#include "platform/curl/curl_https_client.h"

#include <array>
#include <mutex>
#include <string_view>

#include <curl/curl.h>

#include "platform/curl/curl_global.h"
#include "platform/https_url.h"

namespace tavrin::platform::curl {
namespace {

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

struct CurlTextDeleter {
  void operator()(char* text) const { curl_free(text); }
};
using CurlText = std::unique_ptr<char, CurlTextDeleter>;

struct ShareDeleter {
  void operator()(CURLSH* share) const { curl_share_cleanup(share); }
};
using ShareHandle = std::unique_ptr<CURLSH, ShareDeleter>;

struct BodySink {
  std::string body;
  std::size_t limit = 0;
  bool over_limit = false;
};

// libcurl calls this from inside curl_easy_perform; nothing may escape it.
size_t append_body(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  const size_t bytes = size * count;
  if (sink->body.size() + bytes > sink->limit) {
    sink->over_limit = true;
    return 0;
  }
  try {
    sink->body.append(data, bytes);
  } catch (...) {
    return 0;
  }
  return bytes;
}

}  // namespace

// Caches that every request of one client shares: resolved names and TLS sessions, so
// a later request to the same host skips part of the handshake.
struct CurlHttpsClient::Shared {
  ShareHandle share;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<Shared*>(user)->locks[data].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* user) { static_cast<Shared*>(user)->locks[data].unlock(); }
};

Result<std::shared_ptr<HttpsClient>> CurlHttpsClient::create(HttpsClientConfig config) {
  if (auto started = initialize_curl(); !started) return fail(started.error());
  if (config.ca_file) {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(*config.ca_file, ignored)) {
      return fail(AppError::runtime("certificate file not found: " + config.ca_file->string()));
    }
  }
  auto shared = std::make_unique<Shared>();
  shared->share.reset(curl_share_init());
  if (!shared->share) return fail(AppError::runtime("libcurl could not create a share handle"));
  CURLSH* share = shared->share.get();
  curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Shared::lock);
  curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Shared::unlock);
  curl_share_setopt(share, CURLSHOPT_USERDATA, shared.get());
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  return std::shared_ptr<HttpsClient>(new CurlHttpsClient(std::move(config), std::move(shared)));
}

CurlHttpsClient::CurlHttpsClient(HttpsClientConfig config, std::unique_ptr<Shared> shared)
    : config_(std::move(config)), shared_(std::move(shared)) {}

CurlHttpsClient::~CurlHttpsClient() = default;

HttpResult CurlHttpsClient::send(const HttpRequest& request) {
  if (!is_https_url(request.url)) return tl::unexpected(HttpError{"refused a URL that is not https: " + request.url});
  EasyHandle easy(curl_easy_init());
  if (!easy) return tl::unexpected(HttpError{"libcurl could not create a request handle"});
  CURL* handle = easy.get();

  std::string url = request.url;
  char separator = '?';
  for (const auto& [key, value] : request.query) {
    CurlText k(curl_easy_escape(handle, key.data(), static_cast<int>(key.size())));
    CurlText v(curl_easy_escape(handle, value.data(), static_cast<int>(value.size())));
    if (!k || !v) return tl::unexpected(HttpError{"could not encode the query"});
    url += separator;
    url += k.get();
    url += '=';
    url += v.get();
    separator = '&';
  }

  std::array<char, CURL_ERROR_SIZE> error_text{};
  BodySink sink{.body = {}, .limit = config_.max_body_bytes};
  HeaderList headers;

  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_USERAGENT, config_.user_agent.c_str());
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(config_.connect_timeout.count()));
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(config_.total_timeout.count()));
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (config_.ca_file) curl_easy_setopt(handle, CURLOPT_CAINFO, config_.ca_file->c_str());
  HeaderList routes;
  for (const auto& route : config_.connect_to) routes.reset(curl_slist_append(routes.release(), route.c_str()));
  if (routes) curl_easy_setopt(handle, CURLOPT_CONNECT_TO, routes.get());
  curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(config_.max_body_bytes));
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &append_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text.data());
  curl_easy_setopt(handle, CURLOPT_SHARE, shared_->share.get());

  if (request.method == HttpMethod::Post) {
    headers.reset(curl_slist_append(nullptr, "Content-Type: application/json"));
    if (!headers) return tl::unexpected(HttpError{"could not build the request headers"});
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.json_body.size()));
    curl_easy_setopt(handle, CURLOPT_COPYPOSTFIELDS, request.json_body.c_str());
  }

  const CURLcode outcome = curl_easy_perform(handle);
  if (sink.over_limit || outcome == CURLE_FILESIZE_EXCEEDED) {
    return tl::unexpected(HttpError{"reply body larger than " + std::to_string(config_.max_body_bytes) + " bytes"});
  }
  if (outcome != CURLE_OK) {
    std::string text = curl_easy_strerror(outcome);
    if (error_text[0] != '\0') text += std::string(": ") + error_text.data();
    return tl::unexpected(HttpError{std::move(text)});
  }
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  return HttpResponse{status, std::move(sink.body)};
}

}  // namespace tavrin::platform::curl
