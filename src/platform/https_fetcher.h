#pragma once
// Plain HTTPS GET requests with capped bodies, for the update host.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

namespace tavrin::platform {

class DownloadSink {
 public:
  virtual ~DownloadSink() = default;
  // One received block; `announced_total` is the length the server announced, if any.
  // A failure ends the download with that text.
  virtual tl::expected<void, std::string> on_block(std::span<const std::uint8_t> block,
                                                   std::optional<std::uint64_t> announced_total) = 0;
};

class HttpsFetcher {
 public:
  virtual ~HttpsFetcher() = default;
  // The whole body of a successful (2xx) answer, at most `max_bytes` long.
  virtual tl::expected<std::string, std::string> get_text(std::string_view url, std::uint64_t max_bytes) = 0;
  // Streams the body of a successful answer to `sink`, at most `max_bytes` in all.
  virtual tl::expected<void, std::string> download(std::string_view url, std::uint64_t max_bytes,
                                                   DownloadSink& sink) = 0;
};

}  // namespace tavrin::platform
