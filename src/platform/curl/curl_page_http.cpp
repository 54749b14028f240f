/*
 * Runs the pages' requests on pool threads and passes replies on through callbacks. A request is
 * checked and given a number by prepare, started by send, and its body is then fetched with
 * repeated read_body calls under the same number. Each Transfer is the meeting point: the pool
 * thread fills in head and body through PageReader, while callers leave callbacks there and take
 * data out. Callbacks that take waiting data or a waiting response are picked under the transfer's
 * lock and run after its release. Where both locks are needed, the transfer's is taken before the
 * map's.
 */
#include "platform/curl/curl_page_http.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <set>

#include "platform/curl/curl_global.h"
#include "platform/curl/curl_handles.h"
#include "platform/curl/curl_request.h"

namespace tavrin::platform::curl {
namespace {

// The first limit is how much unread body may wait before libcurl is held back; the second is
// where a single read stops adding blocks. Both are tested before a block is added, so each can be
// passed by part of one block.
constexpr std::size_t buffered_body_limit = 8 * 1024 * 1024;
constexpr std::size_t chunk_limit = 1024 * 1024;
constexpr std::chrono::milliseconds default_connect_timeout{10'000};

bool allowed_method(const std::string& method) {
  static const std::set<std::string> methods = {"GET", "POST", "PUT", "PATCH", "DELETE", "HEAD", "OPTIONS"};
  return methods.contains(method);
}

// A line break in a name or value would start a header line of its own once the parts are joined
// as "name: value", and a colon or space in the name would move the point where the name ends.
bool safe_header(const std::string& name, const std::string& value) {
  auto bad = [](char c) { return c == '\r' || c == '\n' || c == '\0'; };
  if (name.empty() || std::any_of(name.begin(), name.end(), [&](char c) { return bad(c) || c == ':' || c == ' '; }))
    return false;
  return std::none_of(value.begin(), value.end(), bad);
}

}  // namespace

// State shared by the pool thread that runs the request and the threads that read or cancel it.
// `request` and `rid` are set in prepare and only read afterwards. `mutex` guards the fields
// declared after it; `cancelled` is atomic because the progress callback reads it without the
// lock.
struct CurlPageHttp::Transfer {
  PageHttpRequest request;
  std::uint64_t rid = 0;
  std::atomic<bool> cancelled{false};

  std::mutex mutex;
  std::condition_variable drained;
  bool sent = false;
  std::function<void(Result<PageHttpResponse>)> on_response;
  std::uint16_t status = 0;
  std::string status_text;
  std::vector<std::pair<std::string, std::string>> headers;
  bool headers_done = false;
  std::deque<std::string> body;
  std::size_t buffered = 0;
  bool finished = false;
  std::optional<AppError> failure;
  std::function<void(Result<PageHttpChunk>)> pending_read;

  // Called with the lock held; hands out what is waiting, if a reader waits.
  std::function<void()> take_read_locked() {
    // Nothing is handed out while the body is empty and the transfer still runs: the reader stays
    // in pending_read until on_body, perform or cancel calls this again.
    if (!pending_read) return {};
    if (body.empty() && !finished) return {};
    auto reader = std::move(pending_read);
    // A moved-from std::function has no specified content, so it is cleared by hand; the test for
    // a waiting reader relies on that.
    pending_read = nullptr;
    if (!body.empty()) {
      std::string bytes;
      // Whole blocks are joined until the limit is reached. With three blocks of 600 KiB waiting,
      // the first read gets 1200 KiB and the third block stays for the next.
      while (!body.empty() && bytes.size() < chunk_limit) {
        bytes += body.front();
        buffered -= body.front().size();
        body.pop_front();
      }
      // Room was made, so an on_body that waits for the buffer to shrink can go on.
      drained.notify_all();
      return [reader, bytes = std::move(bytes)] { reader(PageHttpChunk{bytes, false}); };
    }
    // After a cancel the reader gets a plain end of body instead of an error.
    if (failure && !cancelled) {
      AppError error = *failure;
      return [reader, error] { reader(fail(error)); };
    }
    return [reader] { reader(PageHttpChunk{{}, true}); };
  }

  // Called with the lock held. It moves the callback out, so the response is given once, whether
  // the end of the head, the end of the transfer or a failed start gets here first.
  std::function<void()> take_response_locked() {
    if (!on_response) return {};
    auto done = std::move(on_response);
    on_response = nullptr;
    if (!headers_done) {
      AppError error = failure ? *failure : AppError::runtime(cancelled ? "the request was cancelled" : "no response");
      return [done, error] { done(fail(error)); };
    }
    // A reply to HEAD carries no body number, as there is nothing to read.
    PageHttpResponse response{status, status_text, request.url, headers,
                              request.method == "HEAD" ? std::nullopt : std::optional<std::uint64_t>(rid)};
    return [done, response] { done(response); };
  }
};

CurlPageHttp::CurlPageHttp(std::string allowed_host, std::string user_agent, runtime::BlockingPool& pool)
    : allowed_host_(std::move(allowed_host)), user_agent_(std::move(user_agent)), pool_(pool) {
  // A set-up that failed shows again as a failed request.
  static_cast<void>(initialize_curl());
}

CurlPageHttp::~CurlPageHttp() = default;

void CurlPageHttp::allow_plain_http_for_tests(std::string host_and_port) { test_origin_ = std::move(host_and_port); }

void CurlPageHttp::route_for_tests(std::string ca_file, std::vector<std::string> connect_to) {
  test_ca_file_ = std::move(ca_file);
  test_connect_to_ = std::move(connect_to);
}

Result<void> CurlPageHttp::check_url(const std::string& url) const {
  UrlHandle parsed(curl_url());
  if (curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    return fail(AppError::runtime("not a URL"));
  // A part that the URL lacks comes back empty. The port is thus empty unless it is written in the
  // URL, and a test origin matches only a URL that spells out its port.
  auto part = [&](CURLUPart which) -> std::string {
    char* raw = nullptr;
    if (curl_url_get(parsed.get(), which, &raw, 0) != CURLUE_OK || !raw) return {};
    CurlText text(raw);
    return text.get();
  };
  std::string scheme = part(CURLUPART_SCHEME), host = part(CURLUPART_HOST), port = part(CURLUPART_PORT);
  if (!part(CURLUPART_USER).empty() || !part(CURLUPART_PASSWORD).empty()) {
    return fail(AppError::runtime("URLs with user information are refused"));
  }
  if (!test_origin_.empty() && scheme == "http" && host + ":" + port == test_origin_) return {};
  if (scheme != "https" || host != allowed_host_ || (!port.empty() && port != "443")) {
    return fail(AppError::runtime("the pages may only reach https://" + allowed_host_));
  }
  return {};
}

// Nothing is stored until method, URL and headers have passed, so later steps use the request
// without checking it again. Numbers count up from 1 and are not reused.
Result<std::uint64_t> CurlPageHttp::prepare(PageHttpRequest request) {
  if (!allowed_method(request.method)) return fail(AppError::runtime("method not allowed: " + request.method));
  if (auto allowed = check_url(request.url); !allowed) return fail(allowed.error());
  for (const auto& [name, value] : request.headers) {
    if (!safe_header(name, value)) return fail(AppError::runtime("a request header is malformed"));
  }
  auto transfer = std::make_shared<Transfer>();
  transfer->request = std::move(request);
  std::lock_guard lock(mutex_);
  transfer->rid = next_rid_++;
  transfers_[transfer->rid] = transfer;
  return transfer->rid;
}

// The map's lock is released on return, before the caller locks the transfer. The shared pointer
// keeps the transfer alive even if another thread erases it from the map meanwhile.
std::shared_ptr<CurlPageHttp::Transfer> CurlPageHttp::find(std::uint64_t rid) {
  std::lock_guard lock(mutex_);
  auto found = transfers_.find(rid);
  return found == transfers_.end() ? nullptr : found->second;
}

namespace {

// Hands the head to the waiting `send` once it is complete, and queues the body for
// `read_body`, holding libcurl back while too much waits unread.
class PageReader final : public ResponseReader {
 public:
  explicit PageReader(CurlPageHttp::Transfer& transfer) : transfer_(transfer) {}

  void on_head_line(std::string_view data) override {
    std::string line(data);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    std::function<void()> respond;
    {
      std::lock_guard lock(transfer_.mutex);
      if (line.starts_with("HTTP/")) {
        // "HTTP/1.1 404 Not Found" has its first space at 8 and its second at 12, which gives
        // status 404 and text "Not Found". Without a second space the text is empty.
        auto first = line.find(' ');
        auto second = first == std::string::npos ? std::string::npos : line.find(' ', first + 1);
        transfer_.status =
            static_cast<std::uint16_t>(std::atoi(line.c_str() + (first == std::string::npos ? 0 : first + 1)));
        transfer_.status_text = second == std::string::npos ? std::string() : line.substr(second + 1);
        transfer_.headers.clear();  // a new head (after an interim reply)
      } else if (auto colon = line.find(':'); colon != std::string::npos && !transfer_.headers_done) {
        std::string value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
        transfer_.headers.emplace_back(line.substr(0, colon), std::move(value));
      } else if (line.empty() && transfer_.status >= 200) {
        // A blank line ends each head, but one with a status below 200 is interim, so the response
        // waits for the final head. Once this flag is set, later header lines such as trailers are
        // not added.
        transfer_.headers_done = true;
        respond = transfer_.take_response_locked();
      }
    }
    if (respond) respond();
  }

  bool on_body(std::string_view block) override {
    std::function<void()> deliver;
    {
      std::unique_lock lock(transfer_.mutex);
      // Blocks the pool thread inside libcurl's callback, so no more data is taken from the
      // connection. A read that takes blocks or a cancel ends the wait.
      transfer_.drained.wait(lock, [&] { return transfer_.buffered < buffered_body_limit || transfer_.cancelled; });
      if (transfer_.cancelled) return false;
      transfer_.body.emplace_back(block);
      transfer_.buffered += block.size();
      deliver = transfer_.take_read_locked();
    }
    if (deliver) deliver();
    return true;
  }

  // libcurl asks this also while no data arrives, which lets a cancel end a silent connection.
  bool cancelled() override { return transfer_.cancelled; }

 private:
  CurlPageHttp::Transfer& transfer_;
};

// Holds references only, so the strings must outlive the transfer; send passes the client's own
// members.
struct TestRoutes {
  const std::string& ca_file;
  const std::vector<std::string>& connect_to;
};

// Sets no overall or stall limit here, only one for connecting: the request's own, or 10 seconds
// when it gives 0. Plain http is allowed at this level for the test origin; check_url has already
// decided which addresses get this far.
CURLcode run_transfer(CurlPageHttp::Transfer& transfer, const std::string& user_agent, TestRoutes test) {
  const auto& request = transfer.request;
  RequestOptions options{
      .user_agent = user_agent,
      .schemes = Schemes::HttpsOrPlainHttp,
      .redirects = Redirects::NotFollowed,
      .compression = Compression::AnyTheServerOffers,
      .cancellation = Cancellation::AskTheReader,
      .time_limits = {.connect = request.connect_timeout_ms ? std::chrono::milliseconds(request.connect_timeout_ms)
                                                            : default_connect_timeout},
      .connect_to = test.connect_to};
  if (!test.ca_file.empty()) options.ca_file = test.ca_file;
  auto easy = CurlRequest::open(options);
  // What libcurl answers when it is given no handle.
  if (!easy) return CURLE_BAD_FUNCTION_ARGUMENT;
  easy->set_url(request.url);
  easy->set_method(request.method);
  if (request.body) easy->set_body(*request.body);
  for (const auto& [name, value] : request.headers) easy->add_header(name + ": " + value);
  PageReader reader(transfer);
  return easy->perform(reader).code;
}

void perform(CurlPageHttp::Transfer& transfer, const std::string& user_agent, TestRoutes test) {
  const CURLcode code = run_transfer(transfer, user_agent, test);

  std::function<void()> respond, deliver;
  {
    std::lock_guard lock(transfer.mutex);
    // A cancelled transfer also ends with a libcurl error, but that one is not kept: the cancel
    // decides what the callbacks are told.
    if (code != CURLE_OK && !transfer.cancelled) transfer.failure = AppError::runtime(curl_easy_strerror(code));
    // Covers a transfer that succeeded without a blank line closing its head: a final status is
    // enough to count as a response.
    if (code == CURLE_OK && !transfer.headers_done) transfer.headers_done = transfer.status >= 200;
    transfer.finished = true;
    // Either result is empty if its callback was served earlier or never set. The response is run
    // before the chunk, so a caller learns of the head first.
    respond = transfer.take_response_locked();
    deliver = transfer.take_read_locked();
  }
  if (respond) respond();
  if (deliver) deliver();
}

}  // namespace

void CurlPageHttp::send(std::uint64_t rid, std::function<void(Result<PageHttpResponse>)> done) {
  auto transfer = find(rid);
  if (!transfer) return done(fail(AppError::runtime("no such request")));
  {
    std::lock_guard lock(transfer->mutex);
    if (transfer->sent) return done(fail(AppError::runtime("the request was sent already")));
    transfer->sent = true;
    transfer->on_response = std::move(done);
  }
  // The task holds its own share of the transfer, so erasing the map entry does not destroy it
  // while it runs.
  auto spawned = pool_.spawn([this, transfer] {
    perform(*transfer, user_agent_, {test_ca_file_, test_connect_to_});
    // A transfer whose body nobody reads any more is forgotten once it has ended and
    // been drained or cancelled.
    std::lock_guard lock(transfer->mutex);
    if (transfer->cancelled || transfer->request.method == "HEAD") {
      std::lock_guard map_lock(mutex_);
      transfers_.erase(transfer->rid);
    }
  });
  // With no task to finish the request, the waiting callback is answered here with the pool's
  // error.
  if (!spawned) {
    std::function<void()> respond;
    {
      std::lock_guard lock(transfer->mutex);
      transfer->failure = spawned.error();
      respond = transfer->take_response_locked();
    }
    if (respond) respond();
  }
}

void CurlPageHttp::read_body(std::uint64_t body_rid, std::function<void(Result<PageHttpChunk>)> done) {
  auto transfer = find(body_rid);
  // An unknown number, such as that of a body already drained and dropped, reads as an ended body.
  if (!transfer) return done(PageHttpChunk{{}, true});
  std::function<void()> deliver;
  bool ended = false;
  {
    std::lock_guard lock(transfer->mutex);
    // There is one slot for a waiting reader, so a second read before the first is answered is
    // refused.
    if (transfer->pending_read) return done(fail(AppError::runtime("a read of this body is under way")));
    transfer->pending_read = std::move(done);
    deliver = transfer->take_read_locked();
    ended = transfer->finished && transfer->body.empty() && !transfer->pending_read;
  }
  if (deliver) deliver();
  if (ended) {
    std::lock_guard lock(mutex_);
    transfers_.erase(body_rid);
  }
}

void CurlPageHttp::cancel(std::uint64_t rid) {
  auto transfer = find(rid);
  if (!transfer) return;
  std::function<void()> respond, deliver;
  {
    std::lock_guard lock(transfer->mutex);
    // The flag is set under the lock, so on_body cannot miss it between testing its condition and
    // going to sleep. A running transfer is then stopped by on_body or the progress callback, and
    // perform gives the final answers.
    transfer->cancelled = true;
    transfer->drained.notify_all();
    if (!transfer->sent) {
      std::lock_guard map_lock(mutex_);
      transfers_.erase(rid);
    }
    // An unsent transfer has no task that would finish it, so it is marked finished here;
    // otherwise a reader already waiting on it would get no answer.
    transfer->finished = transfer->finished || !transfer->sent;
    deliver = transfer->take_read_locked();
  }
  if (deliver) deliver();
}

// The body's number is the request's own.
void CurlPageHttp::cancel_body(std::uint64_t body_rid) { cancel(body_rid); }

}  // namespace tavrin::platform::curl
