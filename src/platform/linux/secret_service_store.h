#pragma once
// The credential store on the freedesktop Secret Service (GNOME Keyring, KWallet),
// through libsecret. Every call waits a bounded time: a service that owns its name but
// never answers, a missing service and a locked keyring all come back as failures
// instead of a hang or a silent "not found".

#include <chrono>
#include <string>

#include "platform/credential_store.h"

namespace tavrin::platform::linux_desktop {

class SecretServiceStore final : public CredentialStore {
 public:
  struct Options {
    // The longest wait for each call to the service.
    std::chrono::milliseconds wait{5000};
    // The label the keyring shows for an entry.
    std::string label = "Tavrin session";
  };

  SecretServiceStore() : SecretServiceStore(Options{}) {}
  explicit SecretServiceStore(Options options) : options_(std::move(options)) {}

  tl::expected<std::unique_ptr<CredentialEntry>, std::string> open(std::string_view service,
                                                                   std::string_view account) override;

 private:
  Options options_;
};

}  // namespace tavrin::platform::linux_desktop
