/*
 * Takes CurlPageHttp through its whole sequence: prepare() checks a request and gives an id,
 * send() uses that id and yields the response with a second id for the body, and read_body() is
 * called with that one until a chunk says done. await() turns the callbacks into plain return
 * values. ChunkServer holds back each part of its body until release(), which lets a test prove
 * that data is delivered as it comes. The tests shut the pool down while the client and the server
 * still exist.
 */
#include "platform/curl/curl_page_http.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <semaphore>
#include <thread>

namespace tavrin::platform::curl {
namespace {

// A one-connection HTTP server on 127.0.0.1 that sends its body in chunks, each only
// when the test releases it.
class ChunkServer {
 public:
  explicit ChunkServer(std::vector<std::string> chunks) : chunks_(std::move(chunks)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // The address was bound with port 0, so the kernel chose a free port; this reads it back for
    // origin().
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    ::listen(listener_, 1);
    // Started last, when the socket is listening and the members declared after thread_ (the gate,
    // the mutex, the request) exist, because serve() uses them all.
    thread_ = std::thread([this] { serve(); });
  }
  ~ChunkServer() {
    // serve() waits once per chunk and once more for the end, so this many permits free it
    // wherever it stands, even if the test released nothing. Permits left over do no harm.
    for (std::size_t i = 0; i < chunks_.size() + 1; ++i) release();
    ::shutdown(listener_, SHUT_RDWR);
    // The shutdown above wakes an accept() that no client ever answered. The socket is closed only
    // after the join, while serve() can no longer be using it.
    thread_.join();
    ::close(listener_);
  }
  std::string origin() const { return "127.0.0.1:" + std::to_string(port_); }
  void release() { gate_.release(); }
  // Empty until the headers have been read. serve() stores the request before it answers, so a
  // test that has its response can rely on finding it here.
  std::string request() {
    std::lock_guard lock(mutex_);
    return request_;
  }

 private:
  void serve() {
    int peer = ::accept(listener_, nullptr, nullptr);
    if (peer < 0) return;
    std::string received;
    char buffer[4096];
    // Stops at the blank line that ends the headers; a request body may be missing or cut short in
    // what is kept.
    while (received.find("\r\n\r\n") == std::string::npos) {
      ssize_t got = ::recv(peer, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      received.append(buffer, static_cast<std::size_t>(got));
    }
    {
      std::lock_guard lock(mutex_);
      request_ = received;
    }
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n\r\n";
    ::send(peer, head.data(), head.size(), MSG_NOSIGNAL);
    for (const auto& chunk : chunks_) {
      gate_.acquire();
      char size[32];
      // A chunk is its size in hexadecimal, a line break, the data and another line break: "data:
      // 1\n\n" has 9 bytes and goes out as "9\r\n", the data, "\r\n".
      int n = std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
      std::string frame = std::string(size, static_cast<std::size_t>(n)) + chunk + "\r\n";
      if (::send(peer, frame.data(), frame.size(), MSG_NOSIGNAL) < 0) break;
    }
    // The zero-size chunk that ends the body waits for a release of its own, so a test decides
    // when the reader sees the end.
    gate_.acquire();
    ::send(peer, "0\r\n\r\n", 5, MSG_NOSIGNAL);
    ::close(peer);
  }

  std::vector<std::string> chunks_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  // Releases by the test and by the destructor add up and must stay within 64; the two-chunk test
  // makes 3 + 3.
  std::counting_semaphore<64> gate_{0};
  std::mutex mutex_;
  std::string request_;
};

template <class T>
T await(std::function<void(std::function<void(T)>)> start) {
  // Shared because std::function needs a callable it can copy and a promise can only be moved. The
  // callback must run once: a second set_value() throws.
  auto promise = std::make_shared<std::promise<T>>();
  auto future = promise->get_future();
  start([promise](T value) { promise->set_value(std::move(value)); });
  EXPECT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  return future.get();
}

Result<PageHttpChunk> read(CurlPageHttp& http, std::uint64_t rid) {
  return await<Result<PageHttpChunk>>([&](auto done) { http.read_body(rid, done); });
}

TEST(CurlPageHttp, OnlyTheAllowedHostOverHttps) {
  runtime::BlockingPool pool;
  CurlPageHttp http("api.tavrin.app", "test", pool);
  struct Case {
    std::string method, url;
    bool allowed;
  };
  // The host must match as a whole, so a longer name that begins with it is refused. Port 443 is
  // the default for https and passes, while 8443 does not.
  const Case cases[] = {
      {"GET", "https://api.tavrin.app/v1/me", true},
      {"POST", "https://api.tavrin.app:443/x", true},
      {"GET", "https://api.tavrin.app:8443/x", false},
      {"GET", "http://api.tavrin.app/v1", false},
      {"GET", "https://example.org/", false},
      {"GET", "https://api.tavrin.app.example.org/", false},
      {"GET", "https://user:pw@api.tavrin.app/", false},
      {"GET", "not a url", false},
      {"TRACE", "https://api.tavrin.app/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(http.prepare({c.method, c.url, {}, {}, 0}).has_value(), c.allowed) << c.url;
  // A line break in a value would start a new header line, and a header name cannot contain a
  // space.
  EXPECT_FALSE(http.prepare({"GET", "https://api.tavrin.app/", {{"X-A", "b\r\nInjected: 1"}}, {}, 0}));
  EXPECT_FALSE(http.prepare({"GET", "https://api.tavrin.app/", {{"Bad Name", "x"}}, {}, 0}));
  pool.shutdown();
}

TEST(CurlPageHttp, TheBodyArrivesAsItIsSent) {
  ChunkServer server({"data: 1\n\n", "data: 2\n\n"});
  runtime::BlockingPool pool;
  CurlPageHttp http("api.tavrin.app", "JixLumiro/1.0.2", pool);
  // Without this the plain http address below would be refused, as in the table above.
  http.allow_plain_http_for_tests(server.origin());
  auto rid =
      http.prepare({"POST", "http://" + server.origin() + "/live", {{"Authorization", "Bearer t"}}, "{\"a\":1}", 3000});
  ASSERT_TRUE(rid);
  // No chunk has been released yet, so this also shows that send() finishes on the headers alone.
  auto response = await<Result<PageHttpResponse>>([&](auto done) { http.send(*rid, done); });
  ASSERT_TRUE(response) << response.error().log_text();
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->status_text, "OK");
  ASSERT_TRUE(response->body_rid);
  bool typed = false;
  for (const auto& [name, value] : response->headers) typed |= name == "Content-Type" && value == "text/event-stream";
  EXPECT_TRUE(typed);
  EXPECT_NE(server.request().find("Authorization: Bearer t"), std::string::npos);
  EXPECT_NE(server.request().find("User-Agent: JixLumiro/1.0.2"), std::string::npos);

  server.release();  // only the first chunk is on its way: the read must not wait for more
  auto first = read(http, *response->body_rid);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->bytes, "data: 1\n\n");
  EXPECT_FALSE(first->done);
  server.release();
  auto second = read(http, *response->body_rid);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->bytes, "data: 2\n\n");
  server.release();
  auto end = read(http, *response->body_rid);
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->done);
  pool.shutdown();
}

TEST(CurlPageHttp, CancellingABodyEndsAPendingRead) {
  ChunkServer server({"never sent"});
  runtime::BlockingPool pool;
  CurlPageHttp http("api.tavrin.app", "test", pool);
  http.allow_plain_http_for_tests(server.origin());
  auto rid = http.prepare({"GET", "http://" + server.origin() + "/", {}, {}, 0});
  ASSERT_TRUE(rid);
  auto response = await<Result<PageHttpResponse>>([&](auto done) { http.send(*rid, done); });
  ASSERT_TRUE(response);
  // Not read(), which would block here before cancel_body() could be called. The chunk is never
  // released, so only the cancel can end this read, and it must end as a normal finish, not as an
  // error.
  auto pending = std::make_shared<std::promise<Result<PageHttpChunk>>>();
  http.read_body(*response->body_rid, [pending](Result<PageHttpChunk> chunk) { pending->set_value(std::move(chunk)); });
  http.cancel_body(*response->body_rid);
  auto future = pending->get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  auto ended = future.get();
  ASSERT_TRUE(ended);
  EXPECT_TRUE(ended->done);
  pool.shutdown();
}

}  // namespace
}  // namespace tavrin::platform::curl
