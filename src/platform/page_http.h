#pragma once
// HTTP for the pages: a request is prepared, then sent; its body is read in chunks as
// it arrives, so a long-lived event stream can be consumed. Every call answers through
// its callback, possibly on another thread. Resource ids are per process.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "error/app_error.h"

namespace tavrin::platform {

struct PageHttpRequest {
  std::string method;
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;
  std::uint32_t connect_timeout_ms = 0;  // 0: the adapter's default
};

struct PageHttpResponse {
  std::uint16_t status = 0;
  std::string status_text;
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::uint64_t> body_rid;
};

struct PageHttpChunk {
  std::string bytes;
  bool done = false;
};

class PageHttp {
 public:
  virtual ~PageHttp() = default;
  virtual Result<std::uint64_t> prepare(PageHttpRequest request) = 0;
  virtual void send(std::uint64_t rid, std::function<void(Result<PageHttpResponse>)> done) = 0;
  virtual void read_body(std::uint64_t body_rid, std::function<void(Result<PageHttpChunk>)> done) = 0;
  virtual void cancel(std::uint64_t rid) = 0;
  virtual void cancel_body(std::uint64_t body_rid) = 0;
};

}  // namespace tavrin::platform
