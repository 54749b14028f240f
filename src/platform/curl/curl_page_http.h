#pragma once
// The pages' HTTP over libcurl. Requests may go only to one host over https (the maker's
// web API): the URL is parsed and its scheme, host and lack of user information are
// checked here as well as by the permission scope. Redirects are not followed. Bodies
// stream: each read hands back what has arrived since the last one.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/page_http.h"
#include "runtime/blocking_pool.h"

namespace tavrin::platform::curl {

class CurlPageHttp final : public PageHttp {
 public:
  CurlPageHttp(std::string allowed_host, std::string user_agent, runtime::BlockingPool& pool);
  ~CurlPageHttp() override;

  Result<std::uint64_t> prepare(PageHttpRequest request) override;
  void send(std::uint64_t rid, std::function<void(Result<PageHttpResponse>)> done) override;
  void read_body(std::uint64_t body_rid, std::function<void(Result<PageHttpChunk>)> done) override;
  void cancel(std::uint64_t rid) override;
  void cancel_body(std::uint64_t body_rid) override;

  // Tests point the client at a local server.
  void allow_plain_http_for_tests(std::string host_and_port);
  // Tests route the allowed host to a local server whose certificate their own CA signed:
  // `connect_to` holds curl's "HOST:PORT:CONNECT-HOST:CONNECT-PORT" entries.
  void route_for_tests(std::string ca_file, std::vector<std::string> connect_to);

  struct Transfer;

 private:
  std::shared_ptr<Transfer> find(std::uint64_t rid);
  Result<void> check_url(const std::string& url) const;

  std::string allowed_host_;
  std::string test_origin_;
  std::string test_ca_file_;
  std::vector<std::string> test_connect_to_;
  std::string user_agent_;
  runtime::BlockingPool& pool_;
  std::mutex mutex_;
  std::uint64_t next_rid_ = 1;
  std::map<std::uint64_t, std::shared_ptr<Transfer>> transfers_;
};

}  // namespace tavrin::platform::curl
