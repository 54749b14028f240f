#pragma once
// The system's credential store: one secret per service and account. Failures carry
// the store's own error text; an absent entry is an outcome of its own, not a failure.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

namespace tavrin::platform {

class CredentialEntry {
 public:
  virtual ~CredentialEntry() = default;
  // The secret, or nothing when no entry exists.
  virtual tl::expected<std::optional<std::string>, std::string> read() = 0;
  // Creates the entry or replaces its secret.
  virtual tl::expected<void, std::string> write(std::string_view secret) = 0;
  // Removing an entry that does not exist succeeds.
  virtual tl::expected<void, std::string> remove() = 0;
};

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  // Fails when the store cannot be reached or is locked.
  virtual tl::expected<std::unique_ptr<CredentialEntry>, std::string> open(std::string_view service,
                                                                           std::string_view account) = 0;
};

}  // namespace tavrin::platform
