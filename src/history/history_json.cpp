#include "history/history_json.h"

#include <array>

#include "json/float_number.h"
#include "json/parse_document.h"
#include "json/record_fields.h"
#include "json/value_readers.h"

namespace tavrin {
namespace {

using nlohmann::ordered_json;
using json::Node;
using json::RecordFields;

constexpr std::array<std::string_view, 1> archive_keys = {"entries"};
constexpr std::array<std::string_view, 13> entry_keys = {
    "id",      "username", "displayName", "userId", "avatarUrl",  "hasVerifiedBadge", "isBanned",
    "created", "verified", "score",       "captures", "firstSeen", "lastSeen"};

template <class T>
ordered_json nullable(const std::optional<T>& value) {
  return value ? ordered_json(*value) : ordered_json(nullptr);
}

Result<std::optional<std::string>> read_optional_string(const Node& node) {
  return json::read_nullable(node, json::read_string);
}
Result<std::optional<std::uint64_t>> read_optional_u64(const Node& node) {
  return json::read_nullable(node, json::read_u64);
}
// A null score (what a score that was not finite is written as) reads as 0, so such a
// file stays readable.
Result<float> read_score(const Node& node) {
  if (node.kind == Node::Kind::Null) return 0.0f;
  return json::read_f32(node);
}
Result<std::vector<HistoryEntry>> read_entries(const Node& node) { return json::read_list(node, history_entry_from_json); }

}  // namespace

ordered_json history_entry_to_json(const HistoryEntry& entry) {
  ordered_json out = ordered_json::object();
  out["id"] = entry.id;
  out["username"] = entry.username;
  out["displayName"] = nullable(entry.display_name);
  out["userId"] = nullable(entry.user_id);
  out["avatarUrl"] = nullable(entry.avatar_url);
  out["hasVerifiedBadge"] = entry.has_verified_badge;
  out["isBanned"] = entry.is_banned;
  out["created"] = nullable(entry.created);
  out["verified"] = entry.verified;
  out["score"] = json::float_value(entry.score);
  out["captures"] = entry.captures;
  out["firstSeen"] = entry.first_seen;
  out["lastSeen"] = entry.last_seen;
  return out;
}

ordered_json history_entries_to_json(const std::vector<HistoryEntry>& entries) {
  ordered_json list = ordered_json::array();
  for (const auto& entry : entries) list.push_back(history_entry_to_json(entry));
  return list;
}

ordered_json history_archive_to_json(const std::vector<HistoryEntry>& entries) {
  ordered_json out = ordered_json::object();
  out["entries"] = history_entries_to_json(entries);
  return out;
}

Result<HistoryEntry> history_entry_from_json(const Node& node) {
  RecordFields fields(node, "HistoryEntry", entry_keys);
  HistoryEntry out;
  fields.required(0, out.id, json::read_string);
  fields.required(1, out.username, json::read_string);
  fields.optional(2, out.display_name, read_optional_string);
  fields.optional(3, out.user_id, read_optional_u64);
  fields.optional(4, out.avatar_url, read_optional_string);
  fields.required(5, out.has_verified_badge, json::read_bool);
  fields.required(6, out.is_banned, json::read_bool);
  fields.optional(7, out.created, read_optional_string);
  fields.required(8, out.verified, json::read_bool);
  fields.required(9, out.score, read_score);
  fields.required(10, out.captures, json::read_u32);
  fields.required(11, out.first_seen, json::read_u64);
  fields.required(12, out.last_seen, json::read_u64);
  return fields.finish(std::move(out));
}

Result<std::vector<HistoryEntry>> history_archive_from_json(const Node& node) {
  RecordFields fields(node, "Archive", archive_keys);
  std::vector<HistoryEntry> entries;
  fields.optional(0, entries, read_entries);
  return fields.finish(std::move(entries));
}

Result<std::vector<HistoryEntry>> read_history_archive(std::string_view text) {
  return json::parse_document(text).and_then(history_archive_from_json);
}

}  // namespace tavrin
