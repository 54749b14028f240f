/*
 * Resolves names to accounts and picks the one to report. answer_names takes what the name cache
 * knows, sends the rest as one batch, stores the outcome and merges both into one map;
 * first_resolved then searches that map in candidate order. Cache and map keys are names in ASCII
 * lower case, so each access must lower the name first.
 */
#include "detect/name_lookup.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "detect/host_request.h"
#include "detect/lookup_replies.h"
#include "ocr/username.h"
#include "text/ascii_case.h"

namespace tavrin::detect {

std::string username_lookup_body(const std::vector<std::string>& names) {
  nlohmann::ordered_json body;
  body["usernames"] = names;
  body["excludeBannedUsers"] = false;
  // The replace handler writes U+FFFD for invalid UTF-8, where the default handler would throw.
  return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

ResolvedNames index_by_requested_name(std::vector<ResolvedUser> answers) {
  ResolvedNames index;
  for (ResolvedUser& answer : answers) {
    // The key must be built before the next line moves `answer` away.
    std::string key = text::ascii_lower(answer.requested_username ? *answer.requested_username : answer.name);
    index.insert_or_assign(std::move(key), std::move(answer));
  }
  return index;
}

void insert_result(ResolvedNames& resolved, std::string key, ResolvedUser user) {
  resolved.insert_or_assign(std::move(key), std::move(user));
}

tl::expected<std::vector<ResolvedUser>, LookupError> post_username_lookup(LookupClient& client,
                                                                          const std::vector<std::string>& names) {
  const HostCall call{.method = platform::HttpMethod::Post,
                      .path = std::string(usernames_path),
                      .query = {},
                      .json_body = username_lookup_body(names),
                      .label = usernames_label};
  // `names` serves twice: as the batch that is sent and as the list the answers are checked
  // against.
  return ask_hosts_in_order(client.http(), client.hosts().users_in_mirror_order(), call,
                            [&names](std::string_view body) { return read_resolved_users(body, names); });
}

ResolvedNames resolve_names(LookupClient& client, const std::vector<LookupEntry>& entries) {
  return answer_names(client, entries).resolved;
}

NameAnswers answer_names(LookupClient& client, const std::vector<LookupEntry>& entries) {
  NameAnswers out;
  ResolvedNames& resolved = out.resolved;
  std::vector<std::string> misses;
  for (const LookupEntry& entry : entries) {
    std::string key = text::ascii_lower(entry.name);
    // Two layers: an empty outer value means the cache does not know the name, an empty inner one
    // means it is known to have no account. The second kind is neither asked again nor added to
    // `resolved`.
    auto cached = client.names().get(key);
    if (!cached) {
      misses.push_back(entry.name);
    } else if (*cached) {
      insert_result(resolved, std::move(key), **cached);
    }
  }
  if (misses.empty()) {
    out.answered = true;
    return out;
  }

  auto answers = post_username_lookup(client, misses);
  // `answered` stays false and nothing is cached, so a failure is not remembered as a missing
  // account and the next call asks again.
  if (!answers) return out;
  out.answered = true;

  ResolvedNames index = index_by_requested_name(std::move(*answers));
  for (const std::string& miss : misses) {
    std::string key = text::ascii_lower(miss);
    auto found = index.find(key);
    // The reply was decoded but lacks this name, which counts as no account.
    if (found == index.end()) {
      client.names().insert(key, std::nullopt, lifetimes::missing_name);
      continue;
    }
    // The cache insert comes first because the next line moves `key`.
    client.names().insert(key, found->second, lifetimes::found_name);
    insert_result(resolved, std::move(key), found->second);
  }
  return out;
}

std::optional<FirstResolved> first_resolved(const std::vector<LookupEntry>& entries, const ResolvedNames& resolved) {
  std::vector<const LookupEntry*> order;
  order.reserve(entries.size());
  for (const LookupEntry& entry : entries) order.push_back(&entry);
  // The sort is stable, so variants of one candidate keep their given order. Entries (1, base),
  // (0, variant), (0, base) become (0, base), (0, variant), (1, base).
  std::stable_sort(order.begin(), order.end(), [](const LookupEntry* a, const LookupEntry* b) {
    if (a->candidate != b->candidate) return a->candidate < b->candidate;
    return a->is_base && !b->is_base;
  });
  for (const LookupEntry* entry : order) {
    auto found = resolved.find(text::ascii_lower(entry->name));
    if (found != resolved.end()) return FirstResolved{entry->candidate, found->second};
  }
  return std::nullopt;
}

}  // namespace tavrin::detect
