/*
 * Matches a parsed node against a record's list of field names, so that values can then be fetched
 * by index. The constructor takes either an array, whose items stand for the fields by position,
 * or an object, for which it builds a table from field index to member value. Lookups work the
 * same on both forms, and once error_ is set they give null.
 */
#include "json/record_fields.h"

#include <unordered_set>

#include "json/value_readers.h"

namespace tavrin::json {

RecordFields::RecordFields(const Node& node, std::string_view record, std::span<const std::string_view> keys,
                           DuplicateKeys duplicates)
    : node_(node), record_(record), keys_(keys) {
  if (node.kind == Node::Kind::Array) {
    // Only an excess is refused here. A shorter array passes, and its absent tail is judged field
    // by field: with 3 keys, 2 items fail only if the last field is required.
    if (node.items.size() > keys.size()) {
      error_ = error_at("invalid length " + std::to_string(node.items.size()) + ", expected struct " +
                            std::string(record) + " with " + std::to_string(keys.size()) + " elements",
                        node.end);
    }
    return;
  }
  if (node.kind != Node::Kind::Object) {
    error_ = invalid_type(node, "struct " + std::string(record));
    return;
  }
  check_duplicates(duplicates);
  if (error_) return;
  // The table stays empty for an array or after an error, so field has to test for both before it
  // indexes.
  by_key_.assign(keys.size(), nullptr);
  for (const auto& member : node.members) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (member.key == keys[i]) {
        by_key_[i] = &member.value;
        break;
      }
    }
  }
}

void RecordFields::check_duplicates(DuplicateKeys duplicates) {
  std::unordered_set<std::string_view> seen;
  seen.reserve(node_.members.size());
  for (const auto& member : node_.members) {
    // An unknown key never enters the set in this mode, so it may repeat without failing the
    // record.
    if (duplicates == DuplicateKeys::KnownRefused && !is_known(member.key)) continue;
    if (!seen.insert(member.key).second) {
      error_ = error_at("duplicate field `" + member.key + "`", member.key_end);
      return;
    }
  }
}

bool RecordFields::is_known(std::string_view key) const {
  for (const auto& known : keys_) {
    if (known == key) return true;
  }
  return false;
}

const Node* RecordFields::field(std::size_t index) const {
  if (error_) return nullptr;
  if (node_.kind == Node::Kind::Array) return index < node_.items.size() ? &node_.items[index] : nullptr;
  return by_key_[index];
}

void RecordFields::note_missing(std::size_t index) {
  // The first missing field is the one reported, and a real error makes noting it pointless.
  if (error_ || missing_) return;
  if (node_.kind == Node::Kind::Array) {
    missing_ = error_at("invalid length " + std::to_string(node_.items.size()) + ", expected struct " +
                            std::string(record_) + " with " + std::to_string(keys_.size()) + " elements",
                        node_.end);
    return;
  }
  missing_ = error_at("missing field `" + std::string(keys_[index]) + "`", node_.end);
}

}  // namespace tavrin::json
