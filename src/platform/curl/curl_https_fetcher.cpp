/*
 * Fetches an address over HTTPS into a string or a caller's sink. Both public calls go through one
 * helper that opens a request, runs it with a reader and turns the outcome into a message; they
 * differ in their overall time limit and in where the bytes go. Each fetch has its own handle, and
 * the fetcher's options are the only state that lasts between calls.
 */
#include "platform/curl/curl_https_fetcher.h"

#include <exception>
#include <memory>

#include "platform/curl/curl_global.h"
#include "platform/curl/curl_request.h"

namespace tavrin::platform::curl {
namespace {

// Keeps the body as text or streams it to a sink; the first failure says why the
// transfer ended.
class FetchReader final : public ResponseReader {
 public:
  // One of `text` and `sink` is set and the other null: get_text passes a string, download a sink.
  // on_body looks at `text` first and uses the sink without a check when there is no string.
  FetchReader(const CurlRequest& request, std::string* text, DownloadSink* sink)
      : request_(request), text_(text), sink_(sink) {}

  bool on_body(std::string_view block) override {
    try {
      if (text_) {
        text_->append(block);
        return true;
      }
      // The announced length is asked of the running request for each block; it is nothing when
      // libcurl knows no length.
      auto accepted = sink_->on_block({reinterpret_cast<const std::uint8_t*>(block.data()), block.size()},
                                      request_.announced_length());
      if (accepted) return true;
      failure = accepted.error();
    } catch (const std::exception& error) {
      failure = error.what();
    } catch (...) {
      failure = "the download failed";
    }
    // False stops the transfer. Exceptions are caught here rather than left to the callback in
    // CurlRequest, which would stop the transfer too but lose their text.
    return false;
  }

  std::optional<std::string> failure;

 private:
  const CurlRequest& request_;
  std::string* text_;
  DownloadSink* sink_;
};

RequestOptions request_options(const CurlHttpsFetcher::Options& options, std::chrono::seconds overall,
                               std::uint64_t max_bytes) {
  RequestOptions request{
      .user_agent = options.user_agent,
      .schemes = Schemes::HttpsOnly,
      .redirects = Redirects::FollowedOverHttps,
      .max_redirects = 5,
      .http_errors = HttpErrorStatus::FailsTheRequest,
      .time_limits = {.connect = options.connect_timeout, .total = overall, .stall = options.stall_timeout},
      .max_body_bytes = max_bytes,
      .connect_to = options.connect_to};
  if (options.ca_file) request.ca_file = *options.ca_file;
  return request;
}

tl::expected<void, std::string> fetch(const CurlHttpsFetcher::Options& options, std::string_view url,
                                      std::chrono::seconds overall, std::uint64_t max_bytes, std::string* text,
                                      DownloadSink* sink) {
  auto request = CurlRequest::open(request_options(options, overall, max_bytes));
  if (!request) return tl::unexpected(std::string("the HTTPS client could not start"));
  const std::string address(url);
  // Covers the first address; redirects are held to https by the request options.
  if (!address.starts_with("https://")) return tl::unexpected("refusing a non-https address: " + address);
  request->set_url(address);

  FetchReader reader(*request, text, sink);
  const RequestOutcome outcome = request->perform(reader);
  // The order of these checks matters. A reader that refused a block makes libcurl report a mere
  // write error, so the reader's own reason goes first.
  if (reader.failure) return tl::unexpected(*reader.failure);
  // FailsTheRequest makes libcurl end with this code on a status of 400 or more, so an error page
  // is not taken for the content.
  if (outcome.code == CURLE_HTTP_RETURNED_ERROR) {
    return tl::unexpected("the server answered " + std::to_string(request->status()));
  }
  if (outcome.body_too_large)
    return tl::unexpected("the answer is larger than " + std::to_string(max_bytes) + " bytes");
  if (outcome.code != CURLE_OK) {
    std::string detail = outcome.detail.empty() ? curl_easy_strerror(outcome.code) : outcome.detail;
    return tl::unexpected("request to " + address + " failed: " + detail);
  }
  return {};
}

}  // namespace

CurlHttpsFetcher::CurlHttpsFetcher(Options options) : options_(std::move(options)) {
  // A set-up that failed shows again as a failed request.
  static_cast<void>(initialize_curl());
}

tl::expected<std::string, std::string> CurlHttpsFetcher::get_text(std::string_view url, std::uint64_t max_bytes) {
  std::string body;
  // On failure the part of the body already received is dropped with `body`.
  if (auto done = fetch(options_, url, options_.text_timeout, max_bytes, &body, nullptr); !done) {
    return tl::unexpected(done.error());
  }
  return body;
}

tl::expected<void, std::string> CurlHttpsFetcher::download(std::string_view url, std::uint64_t max_bytes,
                                                           DownloadSink& sink) {
  return fetch(options_, url, options_.download_timeout, max_bytes, nullptr, &sink);
}

}  // namespace tavrin::platform::curl
