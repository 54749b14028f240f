#pragma once
// The capture history: one entry per username, newest first, at most 100. Every change
// is followed by a save of history.json and the event "lumiro://history" to the main
// window with the whole list.

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string_view>
#include <vector>

#include "detect/verified_user.h"
#include "error/app_error.h"
#include "history/history_entry.h"
#include "ocr/candidate.h"
#include "platform/event_emitter.h"
#include "platform/folders.h"

namespace tavrin {

inline constexpr std::string_view history_event = "lumiro://history";
inline constexpr std::string_view history_event_window = "main";

class History {
 public:
  static constexpr std::size_t capacity = 100;
  // Unix time in whole seconds.
  using Clock = std::function<std::uint64_t()>;

  // Keeps the first `capacity` of `loaded`. `folders` and `events` must outlive it.
  History(const platform::Folders& folders, platform::EventEmitter& events, std::vector<HistoryEntry> loaded = {},
          Clock clock = {});
  History(const History&) = delete;
  History& operator=(const History&) = delete;

  // A copy of all entries, newest first.
  std::vector<HistoryEntry> entries() const;

  // Merges one capture into the history (moving the name's entry to the front), then persists.
  void record(const Candidate& chosen, const std::optional<VerifiedUser>& user);
  // Removes every entry whose id is exactly `id`, saves and announces the list, and
  // returns it. When the save fails nothing changes, in memory or on disk, and the save's
  // error is returned: the user must not believe an entry erased that the file still holds.
  Result<std::vector<HistoryEntry>> forget(std::string_view id);
  // Removes all entries, the same way.
  Result<std::vector<HistoryEntry>> clear();

  // Saves history.json and announces the list; a failed save is logged, the event goes anyway.
  void persist();

 private:
  using Entries = std::deque<HistoryEntry>;
  // The save of `entries` (less the oldest ones that do not fit in the file), with the
  // save lock held; what was saved, or the save's error.
  Result<std::vector<HistoryEntry>> save(const Entries& entries);
  // With the save lock held.
  void persist_locked();
  void announce(const std::vector<HistoryEntry>& list);
  Result<std::vector<HistoryEntry>> change_and_save(const std::function<void(Entries&)>& change);

  const platform::Folders& folders_;
  platform::EventEmitter& events_;
  Clock clock_;
  mutable std::shared_mutex entries_mutex_;
  Entries entries_;
  // Held by every change from the change to its event (the entries lock only while the
  // list changes or is copied), so the last event carries the last save's list and a
  // change that is undone for a failed save undoes no one else's.
  std::mutex save_mutex_;
};

// history.json's readable entries (its first `History::capacity`), or none when it is
// missing or not a history at all (then moved aside as history.json.corrupt). Entries
// that cannot be read are left out with a warning and a notice.
std::vector<HistoryEntry> load_history(const platform::Folders& folders);

// The current Unix time in whole seconds, 0 before 1970.
std::uint64_t unix_seconds_now();

}  // namespace tavrin
