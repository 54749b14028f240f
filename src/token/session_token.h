#pragma once
// The session token of the maker's web service, kept in the credential store under one
// entry. The token itself never reaches a log line.

#include <optional>
#include <string>
#include <string_view>

#include "error/app_error.h"
#include "identity/identity.h"
#include "platform/credential_store.h"

namespace tavrin::token {

inline constexpr std::string_view credential_service = identity::package_name;
inline constexpr std::string_view credential_account = "session";
inline constexpr std::size_t max_token_bytes = 4096;

// 1 to 4096 bytes, each printable ASCII without the blank (0x21 to 0x7E).
bool is_valid_session_token(std::string_view token);

// The stored token, or nothing when none is stored. Blocking: run it on the pool.
Result<std::optional<std::string>> session_token(platform::CredentialStore& store);
// Stores `token`, or deletes the entry for nothing. An invalid token leaves the stored
// one as it was. Blocking: run it on the pool.
Result<void> store_session_token(platform::CredentialStore& store, const std::optional<std::string>& token);

}  // namespace tavrin::token
