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

 private:
  struct Stored {
    cache::Instant expiry;
    bool value;
  };
  mutable std::mutex mutex_;
  std::optional<Stored> stored_;
};

}  // namespace tavrin::system
