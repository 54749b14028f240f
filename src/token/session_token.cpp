/*
 * Reads, writes and deletes one credential entry, opening it afresh for each operation and turning
 * the store's errors into runtime errors that name the failed step.
 */
#include "token/session_token.h"

#include <algorithm>

namespace tavrin::token {
namespace {

Result<std::unique_ptr<platform::CredentialEntry>> open_entry(platform::CredentialStore& store) {
  auto entry = store.open(credential_service, credential_account);
  if (!entry) return fail(AppError::runtime("keychain unavailable: " + entry.error()));
  return std::move(*entry);
}

}  // namespace

// Bytes from 0x80 up fail whether char is signed or not: they are negative and below 0x21, or
// above 0x7E. The length test is needed because all_of accepts an empty range.
bool is_valid_session_token(std::string_view token) {
  return !token.empty() && token.size() <= max_token_bytes &&
         std::all_of(token.begin(), token.end(), [](char c) { return c >= 0x21 && c <= 0x7E; });
}

Result<std::optional<std::string>> session_token(platform::CredentialStore& store) {
  auto entry = open_entry(store);
  if (!entry) return fail(entry.error());
  auto secret = (*entry)->read();
  if (!secret) return fail(AppError::runtime("keychain read failed: " + secret.error()));
  return std::move(*secret);
}

Result<void> store_session_token(platform::CredentialStore& store, const std::optional<std::string>& token) {
  // Checked before the entry is opened, so a refused token touches nothing in the store.
  if (token && !is_valid_session_token(*token)) return fail(AppError::runtime("that session token is not valid"));
  auto entry = open_entry(store);
  if (!entry) return fail(entry.error());
  auto written = token ? (*entry)->write(*token) : (*entry)->remove();
  if (!written) return fail(AppError::runtime("keychain write failed: " + written.error()));
  return {};
}

}  // namespace tavrin::token
