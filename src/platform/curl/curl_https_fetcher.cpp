#include "platform/curl/curl_https_fetcher.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace tavrin::platform::curl {
namespace {

struct CurlEasyCleanup {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyCleanup>;

struct CurlListCleanup {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlList = std::unique_ptr<curl_slist, CurlListCleanup>;

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What one transfer collects; the write callback fills it and never throws.
struct Transfer {
  CURL* handle = nullptr;
  std::uint64_t max_bytes = 0;
  std::uint64_t received = 0;
  std::string* text = nullptr;
  DownloadSink* sink = nullptr;
  std::optional<std::string> failure{};
};

std::size_t receive(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  std::size_t length = size * count;
  try {
    if (transfer.received + length > transfer.max_bytes) {
      transfer.failure = "the answer is larger than " + std::to_string(transfer.max_bytes) + " bytes";
      return 0;
    }
    transfer.received += length;
    if (transfer.text) {
      transfer.text->append(data, length);
      return length;
    }
    curl_off_t announced = -1;
    curl_easy_getinfo(transfer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    std::optional<std::uint64_t> total;
    if (announced >= 0) total = static_cast<std::uint64_t>(announced);
    auto accepted = transfer.sink->on_block({reinterpret_cast<const std::uint8_t*>(data), length}, total);
    if (!accepted) {
      transfer.failure = accepted.error();
      return 0;
    }
    return length;
  } catch (const std::exception& error) {
    transfer.failure = error.what();
  } catch (...) {
    transfer.failure = "the download failed";
  }
  return 0;
}

class Request {
 public:
  Request(const CurlHttpsFetcher::Options& options, std::string_view url, std::chrono::seconds overall)
      : handle_(curl_easy_init()), url_(url) {
    if (!handle_) return;
    CURL* h = handle_.get();
    curl_easy_setopt(h, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, options.user_agent.c_str());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connect_timeout.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(overall.count()));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stall_timeout.count()));
    if (options.ca_file) curl_easy_setopt(h, CURLOPT_CAINFO, options.ca_file->c_str());
    for (const auto& route : options.connect_to) routes_.reset(curl_slist_append(routes_.release(), route.c_str()));
    if (routes_) curl_easy_setopt(h, CURLOPT_CONNECT_TO, routes_.get());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer_);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, receive);
  }

  tl::expected<void, std::string> perform(Transfer& transfer) {
    if (!handle_) return tl::unexpected(std::string("the HTTPS client could not start"));
    if (!url_.starts_with("https://")) return tl::unexpected("refusing a non-https address: " + url_);
    transfer.handle = handle_.get();
    curl_easy_setopt(handle_.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.max_bytes));
    curl_easy_setopt(handle_.get(), CURLOPT_WRITEDATA, &transfer);
    CURLcode code = curl_easy_perform(handle_.get());
    if (transfer.failure) return tl::unexpected(*transfer.failure);
    if (code == CURLE_HTTP_RETURNED_ERROR) {
      long status = 0;
      curl_easy_getinfo(handle_.get(), CURLINFO_RESPONSE_CODE, &status);
      return tl::unexpected("the server answered " + std::to_string(status));
    }
    if (code == CURLE_FILESIZE_EXCEEDED) {
      return tl::unexpected("the answer is larger than " + std::to_string(transfer.max_bytes) + " bytes");
    }
    if (code != CURLE_OK) {
      std::string detail = error_buffer_[0] ? error_buffer_ : curl_easy_strerror(code);
      return tl::unexpected("request to " + url_ + " failed: " + detail);
    }
    return {};
  }

 private:
  CurlEasy handle_;
  CurlList routes_;
  std::string url_;
  char error_buffer_[CURL_ERROR_SIZE] = {};
};

}  // namespace

CurlHttpsFetcher::CurlHttpsFetcher(Options options) : options_(std::move(options)) { global_init(); }

tl::expected<std::string, std::string> CurlHttpsFetcher::get_text(std::string_view url, std::uint64_t max_bytes) {
  std::string body;
  Transfer transfer{.max_bytes = max_bytes, .text = &body};
  Request request(options_, url, options_.text_timeout);
  if (auto done = request.perform(transfer); !done) return tl::unexpected(done.error());
  return body;
}

tl::expected<void, std::string> CurlHttpsFetcher::download(std::string_view url, std::uint64_t max_bytes,
                                                           DownloadSink& sink) {
  Transfer transfer{.max_bytes = max_bytes, .sink = &sink};
  Request request(options_, url, options_.download_timeout);
  return request.perform(transfer);
}

}  // namespace tavrin::platform::curl
