/*
 * Turns history entries into JSON and reads them back, tolerating damage to single entries.
 * Writing builds an entry's object, then the bare list, then the object around it, each step using
 * the one before. Reading goes from the outside in: the text is parsed, the "entries" list is
 * picked out, and each element is read by itself, so one bad element costs only that entry. Writer
 * and reader spell out the key names separately, so a key renamed on one side must be renamed on
 * the other.
 */
#include "history/history_json.h"

#include "detect/user_id.h"
#include "json/float_number.h"
#include "json/parse_document.h"
#include "json/record_fields.h"
#include "json/value_readers.h"

namespace tavrin {
namespace {

using json::Node;
using json::optional_field;
using json::required_field;
using nlohmann::ordered_json;

// The archive file: one object around the list.
struct Archive {
  // The record reader fills a field through a member pointer, so the result of the whole list
  // needs a struct to sit in.
  HistoryArchive content;
};

// The "entries" list, each element read on its own.
Result<HistoryArchive> read_entries(const Node& node) {
  if (node.kind != Node::Kind::Array) return fail(json::invalid_type(node, "a sequence"));
  HistoryArchive archive;
  archive.entries.reserve(node.items.size());
  for (const auto& item : node.items) {
    auto entry = history_entry_from_json(item);
    if (entry) {
      archive.entries.push_back(std::move(*entry));
      continue;
    }
    // The count is still 0 only at the first failure, so later ones raise it without replacing the
    // reason: 2 bad elements out of 10 give 8 entries and the first one's error.
    if (archive.dropped++ == 0) archive.first_drop_reason = std::move(entry.error());
  }
  return archive;
}

template <class T>
ordered_json nullable(const std::optional<T>& value) {
  // Both branches are made JSON values because the conditional needs one type; an empty optional
  // is written as null, not left out.
  return value ? ordered_json(*value) : ordered_json(nullptr);
}

// A null score (what a score that was not finite is written as) reads as 0, so such a
// file stays readable.
Result<float> read_score(const Node& node) {
  if (node.kind == Node::Kind::Null) return 0.0f;
  return json::read_f32(node);
}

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
  // Made an array explicitly, since a default JSON value is null and an empty history must be
  // written as [].
  ordered_json list = ordered_json::array();
  for (const auto& entry : entries) list.push_back(history_entry_to_json(entry));
  return list;
}

ordered_json history_archive_to_json(const std::vector<HistoryEntry>& entries) {
  ordered_json out = ordered_json::object();
  out["entries"] = history_entries_to_json(entries);
  return out;
}

// The four optional fields also accept null, which is what the writer puts for an empty one.
Result<HistoryEntry> history_entry_from_json(const Node& node) {
  return json::read_record(
      node, "HistoryEntry", HistoryEntry{}, required_field("id", &HistoryEntry::id, json::read_string),
      required_field("username", &HistoryEntry::username, json::read_string),
      optional_field("displayName", &HistoryEntry::display_name, json::nullable(json::read_string)),
      optional_field("userId", &HistoryEntry::user_id, json::nullable(read_user_id)),
      optional_field("avatarUrl", &HistoryEntry::avatar_url, json::nullable(json::read_string)),
      required_field("hasVerifiedBadge", &HistoryEntry::has_verified_badge, json::read_bool),
      required_field("isBanned", &HistoryEntry::is_banned, json::read_bool),
      optional_field("created", &HistoryEntry::created, json::nullable(json::read_string)),
      required_field("verified", &HistoryEntry::verified, json::read_bool),
      required_field("score", &HistoryEntry::score, read_score),
      required_field("captures", &HistoryEntry::captures, json::read_u32),
      required_field("firstSeen", &HistoryEntry::first_seen, json::read_u64),
      required_field("lastSeen", &HistoryEntry::last_seen, json::read_u64));
}

Result<HistoryArchive> history_archive_from_json(const Node& node) {
  return json::read_record(node, "Archive", Archive{}, optional_field("entries", &Archive::content, read_entries))
      .map([](Archive archive) { return std::move(archive.content); });
}

Result<HistoryArchive> read_history_archive(std::string_view text) {
  return json::parse_document(text).and_then(history_archive_from_json);
}

}  // namespace tavrin
