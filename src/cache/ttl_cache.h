#pragma once
// A small expiring map with a capacity, safe to share between threads. The lock is held
// only for one get or one insert, never while the caller works.

#include <cstddef>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "cache/monotonic_clock.h"

namespace tavrin::cache {

// Value may itself be an optional: an empty inner value is a "known missing" mark, so
// a look-up that found nothing is remembered as well as one that found something.
template <class Key, class Value, class Hash = std::hash<Key>>
class TtlCache {
 public:
  explicit TtlCache(std::size_t capacity, MonotonicClock clock = system_monotonic_clock())
      : capacity_(capacity), clock_(std::move(clock)) {}

  TtlCache(const TtlCache&) = delete;
  TtlCache& operator=(const TtlCache&) = delete;

  // The live value under `key`; an entry that has expired is removed and counts as absent.
  std::optional<Value> get(const Key& key) {
    const Instant now = clock_();
    std::lock_guard lock(mutex_);
    auto found = entries_.find(key);
    if (found == entries_.end()) return std::nullopt;
    if (found->second.expires_at <= now) {
      entries_.erase(found);
      return std::nullopt;
    }
    return found->second.value;
  }

  // Stores `value` for `lifetime`, replacing an entry with the same key. A full cache
  // first drops every expired entry, then, if still full, the one expiring first.
  void insert(const Key& key, Value value, Lifetime lifetime) {
    const Instant now = clock_();
    std::lock_guard lock(mutex_);
    if (entries_.size() >= capacity_) drop_expired(now);
    if (entries_.size() >= capacity_) drop_earliest();
    entries_.insert_or_assign(key, Entry{std::move(value), now + lifetime});
  }

  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

 private:
  struct Entry {
    Value value;
    Instant expires_at;
  };

  void drop_expired(Instant now) {
    std::erase_if(entries_, [now](const auto& item) { return item.second.expires_at <= now; });
  }

  void drop_earliest() {
    auto earliest = entries_.begin();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->second.expires_at < earliest->second.expires_at) earliest = it;
    }
    if (earliest != entries_.end()) entries_.erase(earliest);
  }

  const std::size_t capacity_;
  const MonotonicClock clock_;
  mutable std::mutex mutex_;
  std::unordered_map<Key, Entry, Hash> entries_;
};

}  // namespace tavrin::cache
