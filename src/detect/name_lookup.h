#pragma once
// The batch look-up of names on the platform's users endpoint, with the name cache in
// front of it, and the choice of the first candidate that resolved.

#include <cstddef>
#include <optional>
#include <string>
#include <tl/expected.hpp>
#include <unordered_map>
#include <vector>

#include "detect/lookup_client.h"
#include "detect/lookup_entries.h"
#include "detect/lookup_error.h"
#include "detect/resolved_user.h"

namespace tavrin::detect {

inline constexpr std::string_view usernames_path = "/v1/usernames/users";
inline constexpr std::string_view usernames_label = "users.usernames";

// Lower-case name to the account it resolved to.
using ResolvedNames = std::unordered_map<std::string, ResolvedUser>;

// {"usernames":[...],"excludeBannedUsers":false}, compact, keys in this order.
std::string username_lookup_body(const std::vector<std::string>& names);

// Each answer under its requested name (or its own name when the reply gives none), in
// lower case; a later answer with the same key replaces an earlier one.
ResolvedNames index_by_requested_name(std::vector<ResolvedUser> answers);

void insert_result(ResolvedNames& resolved, std::string key, ResolvedUser user);

// One POST of `names`, mirror first; the first decoded reply wins.
tl::expected<std::vector<ResolvedUser>, LookupError> post_username_lookup(LookupClient& client,
                                                                          const std::vector<std::string>& names);

struct NameAnswers {
  ResolvedNames resolved;
  // Every name was answered, by the cache or by a decoded reply: a name missing from
  // `resolved` has no account.
  bool answered = false;
};

// Answers from the cache, then one batch for the rest. Only a decoded reply is cached
// (found 900 s, not found 300 s); after a total failure the cache hits are all there is.
NameAnswers answer_names(LookupClient& client, const std::vector<LookupEntry>& entries);
ResolvedNames resolve_names(LookupClient& client, const std::vector<LookupEntry>& entries);

struct FirstResolved {
  std::size_t candidate = 0;
  ResolvedUser user;

  bool operator==(const FirstResolved&) const = default;
};

// By candidate position, each candidate's own name before its variants: the first entry
// that resolved.
std::optional<FirstResolved> first_resolved(const std::vector<LookupEntry>& entries, const ResolvedNames& resolved);

}  // namespace tavrin::detect
