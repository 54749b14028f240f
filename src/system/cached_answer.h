#pragma once
// A yes-or-no answer kept until an expiry on the monotonic clock.

#include <mutex>
#include <optional>

#include "cache/monotonic_clock.h"

namespace tavrin::system {

class CachedAnswer {
 public:
  // The answer while now is strictly before its expiry; none when empty or expired.
  std::optional<bool> get(cache::Instant now) const {
    std::lock_guard lock(mutex_);
    if (!stored_ || !(now < stored_->expiry)) return std::nullopt;
    return stored_->value;
  }
  void store(bool value, cache::Instant expiry) {
    std::lock_guard lock(mutex_);
    stored_ = Stored{expiry, value};
  }
  void clear() {
    std::lock_guard lock(mutex_);
    stored_.reset();
  }

  // The kept answer, or else the answer of `test()`, kept until `lifetime(answer)` from
  // now. One test runs at a time; callers that queued behind it take its answer instead of
  // testing again (a burst of callers would otherwise run the test once each, in turn).
  template <typename Clock, typename Test, typename Lifetime>
  bool get_or_test(const Clock& clock, Test&& test, Lifetime&& lifetime) {
    if (auto kept = get(clock())) return *kept;
    std::lock_guard testing(test_mutex_);
    if (auto kept = get(clock())) return *kept;
    const bool answer = test();
    store(answer, clock() + lifetime(answer));
    return answer;
  }

 private:
  struct Stored {
    cache::Instant expiry;
    bool value;
  };
  mutable std::mutex mutex_;  // held only to read or store
  std::mutex test_mutex_;     // held for a whole test
  std::optional<Stored> stored_;
};

}  // namespace tavrin::system
