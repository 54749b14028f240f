#pragma once
// The capture history in JSON: history.json holds {"entries": [...]}, newest first;
// events and replies carry the bare list.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "error/app_error.h"
#include "history/history_entry.h"
#include "json/document.h"

namespace tavrin {

nlohmann::ordered_json history_entry_to_json(const HistoryEntry& entry);
// The bare list, as events and command replies carry it.
nlohmann::ordered_json history_entries_to_json(const std::vector<HistoryEntry>& entries);
// The content of history.json.
nlohmann::ordered_json history_archive_to_json(const std::vector<HistoryEntry>& entries);

// What history.json holds: the entries that could be read, in file order, and what was
// left out.
struct HistoryArchive {
  std::vector<HistoryEntry> entries;
  // Entries that could not be read and were left out, and why the first of them could not.
  std::size_t dropped = 0;
  std::optional<AppError> first_drop_reason;

  bool operator==(const HistoryArchive&) const = default;
};

Result<HistoryEntry> history_entry_from_json(const json::Node& node);
// A missing "entries" key reads as an empty list. An entry that cannot be read is left
// out and the others are kept; only a file that is not a history at all (not JSON, not an
// object, "entries" not a list) fails.
Result<HistoryArchive> history_archive_from_json(const json::Node& node);
Result<HistoryArchive> read_history_archive(std::string_view text);

}  // namespace tavrin
