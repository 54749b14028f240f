/*
 * Wraps one libcurl easy handle and passes what it receives to a ResponseReader. open applies the
 * options, the caller then sets URL, method, headers and body, and perform blocks until the
 * transfer ends; the status is read afterwards. During perform, libcurl calls the static
 * callbacks, which find their request through the user pointer and keep count of the body against
 * its cap. SharedCaches lets several such handles use the same resolved names and TLS sessions,
 * and must outlive them.
 */
#include "platform/curl/curl_request.h"

namespace tavrin::platform::curl {

std::unique_ptr<SharedCaches> SharedCaches::create() {
  std::unique_ptr<SharedCaches> caches(new SharedCaches());
  caches->share_.reset(curl_share_init());
  if (!caches->share_) return nullptr;
  CURLSH* share = caches->share_.get();
  curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &SharedCaches::lock);
  curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &SharedCaches::unlock);
  // The address given to libcurl stays right because the object lives on the heap and only its
  // owning pointer moves.
  curl_share_setopt(share, CURLSHOPT_USERDATA, caches.get());
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  return caches;
}

// libcurl names the kind of data it wants to touch, and each kind has a lock of its own, so a name
// lookup does not wait for a TLS session.
void SharedCaches::lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  static_cast<SharedCaches*>(user)->locks_[data].lock();
}

void SharedCaches::unlock(CURL*, curl_lock_data data, void* user) {
  static_cast<SharedCaches*>(user)->locks_[data].unlock();
}

std::unique_ptr<CurlRequest> CurlRequest::open(const RequestOptions& options) {
  EasyHandle handle(curl_easy_init());
  if (!handle) return nullptr;
  return std::unique_ptr<CurlRequest>(new CurlRequest(std::move(handle), options));
}

// Hands libcurl `this` and the address of the error buffer, so the object must stay where it is;
// open therefore returns it behind a pointer.
CurlRequest::CurlRequest(EasyHandle handle, const RequestOptions& options)
    : handle_(std::move(handle)), max_body_bytes_(options.max_body_bytes) {
  CURL* h = handle_.get();
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, options.schemes == Schemes::HttpsOnly ? "https" : "https,http");
  if (options.redirects == Redirects::FollowedOverHttps) {
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    // Without this a redirect could lead from https to another protocol.
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, options.max_redirects);
  } else {
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  }
  if (options.http_errors == HttpErrorStatus::FailsTheRequest) curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  if (options.compression == Compression::AnyTheServerOffers) curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
  // Time limits run on timers, not on SIGALRM, which would reach any thread.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_USERAGENT, options.user_agent.c_str());

  const TimeLimits& limits = options.time_limits;
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
  if (limits.total) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total->count()));
  if (limits.stall) {
    // Gives up when the speed stays below 1 byte per second for the whole stall time, so a slow
    // transfer that keeps moving goes on.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall->count()));
  }

  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 asks that the certificate match the host name, on top of the chain check above.
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (options.ca_file) curl_easy_setopt(h, CURLOPT_CAINFO, options.ca_file->c_str());
  for (const auto& route : options.connect_to) append(routes_, route);
  // libcurl keeps a pointer to this list instead of copying it, so a member holds it as long as
  // the request lives.
  if (routes_) curl_easy_setopt(h, CURLOPT_CONNECT_TO, routes_.get());
  if (options.caches) curl_easy_setopt(h, CURLOPT_SHARE, options.caches->handle());

  // Lets libcurl refuse early when the server announces too large a body; on_body counts the bytes
  // for replies that announce no length.
  if (max_body_bytes_) curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(*max_body_bytes_));
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text_.data());
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &CurlRequest::on_head);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CurlRequest::on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
  if (options.cancellation == Cancellation::AskTheReader) {
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &CurlRequest::on_progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
  }
}

std::optional<std::string> CurlRequest::escape(std::string_view text) const {
  CurlText escaped(curl_easy_escape(handle_.get(), text.data(), static_cast<int>(text.size())));
  if (!escaped) return std::nullopt;
  return std::string(escaped.get());
}

void CurlRequest::set_url(const std::string& url) { curl_easy_setopt(handle_.get(), CURLOPT_URL, url.c_str()); }

void CurlRequest::set_method(const std::string& method) {
  curl_easy_setopt(handle_.get(), CURLOPT_CUSTOMREQUEST, method.c_str());
  // A custom method changes only the word sent. Without NOBODY libcurl would wait for a body that
  // a HEAD reply does not have.
  if (method == "HEAD") curl_easy_setopt(handle_.get(), CURLOPT_NOBODY, 1L);
}

bool CurlRequest::add_header(const std::string& line) {
  if (!append(headers_, line)) return false;
  // Set after each append, since the first one creates the list; libcurl reads it from headers_
  // during the transfer.
  curl_easy_setopt(handle_.get(), CURLOPT_HTTPHEADER, headers_.get());
  return true;
}

void CurlRequest::set_body(std::string_view body) {
  // The size goes first: the copy takes that many bytes.
  curl_easy_setopt(handle_.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  // libcurl copies the bytes, so `body` need not outlive this call. Setting them also makes the
  // request a POST, unless set_method named another.
  curl_easy_setopt(handle_.get(), CURLOPT_COPYPOSTFIELDS, body.data());
}

// Counters and error text are cleared first so that nothing from an earlier run shows in this
// outcome. The reader is borrowed for the length of this call only.
RequestOutcome CurlRequest::perform(ResponseReader& reader) {
  reader_ = &reader;
  received_ = 0;
  over_limit_ = false;
  error_text_[0] = '\0';
  const CURLcode code = curl_easy_perform(handle_.get());
  reader_ = nullptr;
  return {.code = code,
          .body_too_large = over_limit_ || code == CURLE_FILESIZE_EXCEEDED,
          .detail = std::string(error_text_.data())};
}

long CurlRequest::status() const {
  long status = 0;
  curl_easy_getinfo(handle_.get(), CURLINFO_RESPONSE_CODE, &status);
  return status;
}

std::optional<std::uint64_t> CurlRequest::announced_length() const {
  // libcurl gives -1 when the length is unknown.
  curl_off_t announced = -1;
  curl_easy_getinfo(handle_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  if (announced < 0) return std::nullopt;
  return static_cast<std::uint64_t>(announced);
}

// libcurl calls these three from inside curl_easy_perform; nothing may escape them.

std::size_t CurlRequest::on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& request = *static_cast<CurlRequest*>(user);
  const std::size_t bytes = size * count;
  // A block that would pass the cap is refused whole: with a cap of 1000 and 900 received, 100
  // more bytes are accepted but 200 are not.
  if (request.max_body_bytes_ && request.received_ + bytes > *request.max_body_bytes_) {
    // Returning 0 shows up as a write error, so the flag is what tells perform that size was the
    // cause.
    request.over_limit_ = true;
    return 0;
  }
  request.received_ += bytes;
  try {
    return request.reader_->on_body({data, bytes}) ? bytes : 0;
  } catch (...) {
    return 0;
  }
}

std::size_t CurlRequest::on_head(char* data, std::size_t size, std::size_t count, void* user) {
  auto& request = *static_cast<CurlRequest*>(user);
  try {
    request.reader_->on_head_line({data, size * count});
    return size * count;
  } catch (...) {
    // Fewer bytes than were offered makes libcurl end the transfer.
    return 0;
  }
}

int CurlRequest::on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& request = *static_cast<CurlRequest*>(user);
  try {
    // Any value but 0 aborts the transfer; a reader that throws counts as cancelled.
    return request.reader_->cancelled() ? 1 : 0;
  } catch (...) {
    return 1;
  }
}

}  // namespace tavrin::platform::curl
