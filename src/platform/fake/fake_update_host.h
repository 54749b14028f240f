/*
 * Answers update requests from a map of bodies and notes restarts instead of doing them. A
 * download runs the test's hook, looks the address up, then feeds the body to the sink block by
 * block until the end or the sink's first refusal. Tests set the public fields beforehand to shape
 * the answer.
 */
#pragma once
// An update host in memory and a program image that records restarts, for tests.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/https_fetcher.h"
#include "platform/program_image.h"

namespace tavrin::platform::fake {

// An update host in memory: manifest and artefact by address, sent in blocks.
class FakeUpdateHost final : public platform::HttpsFetcher {
 public:
  tl::expected<std::string, std::string> get_text(std::string_view url, std::uint64_t max_bytes) override {
    auto found = files.find(std::string(url));
    if (found == files.end()) return tl::unexpected(std::string("the server answered 404"));
    return found->second;
  }
  tl::expected<void, std::string> download(std::string_view url, std::uint64_t max_bytes,
                                           platform::DownloadSink& sink) override {
    // Runs before the look-up, so the hook can still add, replace or remove the file being asked
    // for.
    if (before_download) before_download();
    auto found = files.find(std::string(url));
    if (found == files.end()) return tl::unexpected(std::string("the server answered 404"));
    const std::string& body = found->second;
    std::optional<std::uint64_t> total;
    if (announce_length) total = body.size();
    // A body of 10,000 bytes arrives as 4000, 4000 and 2000. An empty body succeeds without a call
    // to the sink.
    for (std::size_t at = 0; at < body.size(); at += block_size) {
      auto piece = std::string_view(body).substr(at, block_size);
      auto accepted = sink.on_block({reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()}, total);
      // The sink's own error text becomes the download's error, and no further block is sent.
      if (!accepted) return tl::unexpected(accepted.error());
    }
    return {};
  }

  std::map<std::string, std::string> files;
  bool announce_length = true;
  // Must be above zero, or the download loop would not advance.
  std::size_t block_size = 4000;
  std::function<void()> before_download;
};

class RecordingProgramImage final : public platform::ProgramImage {
 public:
  explicit RecordingProgramImage(std::filesystem::path program) : program_(std::move(program)) {}
  Result<std::filesystem::path> executable() const override { return program_; }
  Result<void> restart(const std::filesystem::path& program) override {
    // Only noted: control returns to the caller, which goes on running after a "restart".
    restarted.push_back(program);
    return {};
  }
  std::vector<std::filesystem::path> restarted;

 private:
  std::filesystem::path program_;
};

}  // namespace tavrin::platform::fake
