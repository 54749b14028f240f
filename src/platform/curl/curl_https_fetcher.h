#pragma once
// HttpsFetcher over libcurl: HTTPS only (redirects included), the system's certificate
// checks (or a given CA file), bounded connect and transfer times, capped bodies.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/https_fetcher.h"

namespace tavrin::platform::curl {

class CurlHttpsFetcher final : public HttpsFetcher {
 public:
  struct Options {
    std::string user_agent{};
    // Trust only this CA bundle instead of the system's (tests use their own CA).
    std::optional<std::string> ca_file{};
    // Tests route host names to local servers: curl's "HOST:PORT:CONNECT-HOST:CONNECT-PORT".
    std::vector<std::string> connect_to{};
    std::chrono::seconds connect_timeout{10};
    std::chrono::seconds text_timeout{20};
    std::chrono::seconds download_timeout{std::chrono::minutes(30)};
    // A download that moves no byte for this long is abandoned.
    std::chrono::seconds stall_timeout{30};
  };

  explicit CurlHttpsFetcher(Options options);

  tl::expected<std::string, std::string> get_text(std::string_view url, std::uint64_t max_bytes) override;
  tl::expected<void, std::string> download(std::string_view url, std::uint64_t max_bytes, DownloadSink& sink) override;

 private:
  Options options_;
};

}  // namespace tavrin::platform::curl
