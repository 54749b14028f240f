/*
 * Records what callers hand over, so that a test can inspect it afterwards. Clipboard writes and
 * opened targets report success without touching the system. Page requests can be prepared, but
 * sending one or reading its body fails at once through the callback.
 */
#pragma once
// Clipboard, opener and page HTTP stand-ins for tests.

#include <mutex>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "platform/page_http.h"
#include "platform/url_opener.h"

namespace tavrin::platform::fake {

class FakeClipboard final : public Clipboard {
 public:
  Result<void> write_text(std::string_view text) override {
    std::lock_guard lock(mutex_);
    texts_.emplace_back(text);
    return {};
  }
  std::vector<std::string> texts() const {
    std::lock_guard lock(mutex_);
    return texts_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> texts_;
};

// URLs and paths land in one list in call order, without a lock, so calls must not overlap between
// threads.
class FakeUrlOpener final : public UrlOpener {
 public:
  Result<void> open_url(std::string_view url) override {
    opened.emplace_back(url);
    return {};
  }
  Result<void> open_path(const std::filesystem::path& path) override {
    opened.push_back(path.string());
    return {};
  }
  std::vector<std::string> opened;
};

// Refuses every request; enough for code that only routes HTTP calls.
class OfflinePageHttp final : public PageHttp {
 public:
  Result<std::uint64_t> prepare(PageHttpRequest request) override {
    prepared.push_back(std::move(request));
    // The size after the push serves as the id, so the first request gets 1 and none gets 0.
    return prepared.size();
  }
  void send(std::uint64_t, std::function<void(Result<PageHttpResponse>)> done) override {
    // The callback runs before send returns, on the caller's thread, so the caller must not hold a
    // lock that the callback takes.
    done(fail(AppError::runtime("offline")));
  }
  void read_body(std::uint64_t, std::function<void(Result<PageHttpChunk>)> done) override {
    done(fail(AppError::runtime("offline")));
  }
  void cancel(std::uint64_t) override {}
  void cancel_body(std::uint64_t) override {}
  std::vector<PageHttpRequest> prepared;
};

}  // namespace tavrin::platform::fake
