/*
 * Answers requests from a table keyed by URL, where a responder function takes precedence over a
 * fixed list of results. Each request is recorded before its answer is chosen, so failed ones
 * count too. One mutex guards the tables and the record, but responders run outside it.
 */
#pragma once
// An in-process HttpsClient for unit tests: replies scripted per URL (without query),
// every request recorded. Thread-safe.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/https_client.h"

namespace tavrin::testing {

class ScriptedHttpsClient final : public platform::HttpsClient {
 public:
  using Responder = std::function<platform::HttpResult(const platform::HttpRequest&)>;

  // Request n to `url` gets results[min(n, size - 1)]; URLs without a script fail as a
  // transport error.
  void script(const std::string& url, std::vector<platform::HttpResult> results) {
    std::lock_guard lock(mutex_);
    // Scripting a URL again replaces its results and starts from the first one.
    scripts_[url] = {std::move(results), 0};
  }
  void respond_with(const std::string& url, Responder responder) {
    std::lock_guard lock(mutex_);
    responders_[url] = std::move(responder);
  }

  platform::HttpResult send(const platform::HttpRequest& request) override {
    // Copied under the lock and called after it is released, so a responder may block or use this
    // client itself.
    Responder responder;
    {
      std::lock_guard lock(mutex_);
      sent_.push_back(request);
      if (auto found = responders_.find(request.url); found != responders_.end()) {
        responder = found->second;
      } else {
        auto script = scripts_.find(request.url);
        // An empty list counts as no script, which also keeps size() - 1 below from wrapping
        // round.
        if (script == scripts_.end() || script->second.results.empty()) {
          return tl::unexpected(platform::HttpError{"no route to " + request.url});
        }
        auto& [results, next] = script->second;
        // With two results, successive requests get indexes 0, 1, 1 and so on: the last one
        // repeats.
        return results[std::min(next++, results.size() - 1)];
      }
    }
    return responder(request);
  }

  std::vector<platform::HttpRequest> sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
  }
  std::size_t sent_count() const {
    std::lock_guard lock(mutex_);
    return sent_.size();
  }
  void forget_sent() {
    std::lock_guard lock(mutex_);
    sent_.clear();
  }

 private:
  struct Script {
    std::vector<platform::HttpResult> results;
    std::size_t next = 0;
  };
  mutable std::mutex mutex_;
  std::map<std::string, Script> scripts_;
  std::map<std::string, Responder> responders_;
  std::vector<platform::HttpRequest> sent_;
};

inline platform::HttpResult ok(std::string body) { return platform::HttpResponse{200, std::move(body)}; }
inline platform::HttpResult status(long code, std::string body = {}) {
  return platform::HttpResponse{code, std::move(body)};
}
inline platform::HttpResult transport_failure(std::string text = "timed out") {
  return tl::unexpected(platform::HttpError{std::move(text)});
}

}  // namespace tavrin::testing
