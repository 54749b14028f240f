#pragma once
// One libcurl request, set up the same way for every use: certificate and host-name
// checks always on, the schemes, redirects, time limits and body cap each use asks for,
// and the answer handed to a reader as it arrives. The HTTPS client, the pages' HTTP and
// the update host's fetcher are built on it.

#include <curl/curl.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/curl/curl_handles.h"

namespace tavrin::platform::curl {

enum class Schemes { HttpsOnly, HttpsOrPlainHttp };

enum class Redirects {
  NotFollowed,
  // Up to `RequestOptions::max_redirects`, each to an https URL.
  FollowedOverHttps,
};

enum class HttpErrorStatus {
  // A 4xx or 5xx answer is an answer like any other.
  IsAnAnswer,
  // A status of 400 or more fails the request with CURLE_HTTP_RETURNED_ERROR.
  FailsTheRequest,
};

enum class Compression { NotAsked, AnyTheServerOffers };

enum class Cancellation {
  None,
  // The reader's `cancelled` is asked while the request runs.
  AskTheReader,
};

struct TimeLimits {
  std::chrono::milliseconds connect{10'000};
  // For the whole request, body included; none when empty.
  std::optional<std::chrono::milliseconds> total{};
  // A request that moves no byte for this long is abandoned; none when empty.
  std::optional<std::chrono::seconds> stall{};
};

class SharedCaches;

struct RequestOptions {
  std::string user_agent{};
  Schemes schemes = Schemes::HttpsOnly;
  Redirects redirects = Redirects::NotFollowed;
  long max_redirects = 5;
  HttpErrorStatus http_errors = HttpErrorStatus::IsAnAnswer;
  Compression compression = Compression::NotAsked;
  Cancellation cancellation = Cancellation::None;
  TimeLimits time_limits{};
  // A body longer than this, announced or received, ends the request; no cap when empty.
  std::optional<std::uint64_t> max_body_bytes{};
  // Trust these certificates instead of the system's store (tests use their own CA).
  std::optional<std::filesystem::path> ca_file{};
  // Tests route host names to local servers: curl's "HOST:PORT:CONNECT-HOST:CONNECT-PORT".
  std::vector<std::string> connect_to{};
  // Name look-ups and TLS sessions kept across requests; none when null.
  const SharedCaches* caches = nullptr;
};

// Resolved names and TLS sessions that several requests share, so a later request to the
// same host skips part of the handshake. Requests on several threads may use it at once.
class SharedCaches {
 public:
  // Null when libcurl could not make one.
  static std::unique_ptr<SharedCaches> create();
  SharedCaches(const SharedCaches&) = delete;
  SharedCaches& operator=(const SharedCaches&) = delete;

  CURLSH* handle() const { return share_.get(); }

 private:
  SharedCaches() = default;
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user);
  static void unlock(CURL*, curl_lock_data data, void* user);

  ShareHandle share_;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
};

// What a request does with the answer as it arrives. Called on the thread that runs
// `CurlRequest::perform`, from inside libcurl; whatever a reader throws ends the request
// there and goes no further.
class ResponseReader {
 public:
  virtual ~ResponseReader() = default;
  // One line of the answer's head, with its line ending.
  virtual void on_head_line(std::string_view) {}
  // One block of the body, within the cap. False ends the request.
  virtual bool on_body(std::string_view block) = 0;
  // Asked now and then with `Cancellation::AskTheReader`; true ends the request.
  virtual bool cancelled() { return false; }
};

struct RequestOutcome {
  CURLcode code = CURLE_OK;
  // The body went past `max_body_bytes`, as announced or as received.
  bool body_too_large = false;
  // libcurl's own words on a failure; empty when it had none.
  std::string detail;
};

class CurlRequest {
 public:
  // Null when libcurl could not make a handle.
  static std::unique_ptr<CurlRequest> open(const RequestOptions& options);
  CurlRequest(const CurlRequest&) = delete;
  CurlRequest& operator=(const CurlRequest&) = delete;

  // `text` percent-encoded for a query; empty when libcurl could not.
  std::optional<std::string> escape(std::string_view text) const;
  void set_url(const std::string& url);
  // Sends `method` as it stands instead of GET (or POST with a body); HEAD asks for no body.
  void set_method(const std::string& method);
  // Adds a "Name: value" line to the request's head. False when libcurl could not.
  bool add_header(const std::string& line);
  // Sends a copy of `body` (with POST unless `set_method` says otherwise).
  void set_body(std::string_view body);

  RequestOutcome perform(ResponseReader& reader);

  // The answer's status; 0 before one came.
  long status() const;
  // The body length the server announced, if it did.
  std::optional<std::uint64_t> announced_length() const;

 private:
  CurlRequest(EasyHandle handle, const RequestOptions& options);
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user);
  static std::size_t on_head(char* data, std::size_t size, std::size_t count, void* user);
  static int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

  EasyHandle handle_;
  StringList headers_;
  StringList routes_;
  std::optional<std::uint64_t> max_body_bytes_;
  std::array<char, CURL_ERROR_SIZE> error_text_{};
  ResponseReader* reader_ = nullptr;
  std::uint64_t received_ = 0;
  bool over_limit_ = false;
};

}  // namespace tavrin::platform::curl
