/*
 * Keeps secrets in one map keyed by service and account. Opening gives an entry that holds only
 * its key and a reference to the store, so entries for the same pair see each other's writes.
 * Entry calls take the store's mutex, check for an ordered failure and then touch the map. The
 * store must outlive its entries.
 */
#pragma once
// An in-process CredentialStore for tests, with failures to order.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/credential_store.h"

namespace tavrin::platform::fake {

class MemoryCredentialStore final : public CredentialStore {
 public:
  // Looked up at each call, so a failure set after opening also hits entries already handed out;
  // resetting the field ends it.
  struct Failures {
    std::optional<std::string> open{}, read{}, write{}, remove{};
  };

  tl::expected<std::unique_ptr<CredentialEntry>, std::string> open(std::string_view service,
                                                                   std::string_view account) override {
    std::lock_guard lock(mutex_);
    if (failures.open) return tl::unexpected(*failures.open);
    // Opening creates no secret and does not look for one; absence shows only on read.
    return std::make_unique<Entry>(*this, std::make_pair(std::string(service), std::string(account)));
  }

  // Reads the map directly, so a test can check what is stored even while reads are ordered to
  // fail.
  std::optional<std::string> secret(const std::string& service, const std::string& account) const {
    std::lock_guard lock(mutex_);
    auto found = secrets_.find({service, account});
    if (found == secrets_.end()) return std::nullopt;
    return found->second;
  }

  Failures failures;

 private:
  using Key = std::pair<std::string, std::string>;

  class Entry final : public CredentialEntry {
   public:
    Entry(MemoryCredentialStore& store, Key key) : store_(store), key_(std::move(key)) {}
    tl::expected<std::optional<std::string>, std::string> read() override {
      std::lock_guard lock(store_.mutex_);
      if (store_.failures.read) return tl::unexpected(*store_.failures.read);
      auto found = store_.secrets_.find(key_);
      // A missing secret is a success holding no value, distinct from an error.
      if (found == store_.secrets_.end()) return std::optional<std::string>{};
      return std::optional<std::string>(found->second);
    }
    tl::expected<void, std::string> write(std::string_view secret) override {
      std::lock_guard lock(store_.mutex_);
      if (store_.failures.write) return tl::unexpected(*store_.failures.write);
      store_.secrets_[key_] = std::string(secret);
      return {};
    }
    tl::expected<void, std::string> remove() override {
      std::lock_guard lock(store_.mutex_);
      if (store_.failures.remove) return tl::unexpected(*store_.failures.remove);
      // Removing a secret that is not there succeeds as well.
      store_.secrets_.erase(key_);
      return {};
    }

   private:
    MemoryCredentialStore& store_;
    Key key_;
  };

  mutable std::mutex mutex_;
  std::map<Key, std::string> secrets_;
};

}  // namespace tavrin::platform::fake
