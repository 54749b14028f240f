#pragma once
// The capture history in JSON: history.json holds {"entries": [...]}, newest first;
// events and replies carry the bare list.

#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "error/app_error.h"
#include "history/history_entry.h"
#include "json/document.h"

namespace tavrin {

nlohmann::ordered_json history_entry_to_json(const HistoryEntry& entry);
// The bare list, as events and command replies carry it.
nlohmann::ordered_json history_entries_to_json(const std::vector<HistoryEntry>& entries);
// The content of history.json.
nlohmann::ordered_json history_archive_to_json(const std::vector<HistoryEntry>& entries);

Result<HistoryEntry> history_entry_from_json(const json::Node& node);
// A missing "entries" key reads as an empty list.
Result<std::vector<HistoryEntry>> history_archive_from_json(const json::Node& node);
Result<std::vector<HistoryEntry>> read_history_archive(std::string_view text);

}  // namespace tavrin
