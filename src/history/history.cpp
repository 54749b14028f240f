/*
 * Keeps a newest-first list of captured usernames in memory and mirrors it to a size-limited JSON
 * file and to the main window. A capture enters the list first and is saved after, so it stays in
 * memory even when the save fails; removals work on a copy that replaces the list only once the
 * file is written. Both paths share one save step, which may leave out the oldest entries, and the
 * list in memory is then cut to match. Changes take the save lock before the entries lock and
 * release the latter before writing, so readers don't wait for the disk.
 */
#include "history/history.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "config/store.h"
#include "diagnostics/log.h"
#include "history/history_json.h"
#include "json/json_text.h"
#include "text/ascii_case.h"

namespace tavrin {
namespace {

constexpr std::string_view log_target = "jix_lumiro_lib::history";

HistoryEntry entry_for_capture(const Candidate& chosen, const std::optional<VerifiedUser>& user, std::uint64_t now) {
  HistoryEntry entry;
  // Lower-casing makes "Bob" and "BOB" share one entry, while the username keeps the spelling that
  // was captured.
  entry.id = text::ascii_lower(chosen.username);
  entry.username = chosen.username;
  if (user) {
    entry.display_name = user->display_name;
    entry.user_id = user->id;
    entry.avatar_url = user->avatar_url;
    entry.has_verified_badge = user->has_verified_badge;
    entry.is_banned = user->is_banned;
    entry.created = user->created;
  }
  entry.verified = user.has_value();
  // A score that is not finite could not be written and read back.
  entry.score = std::isfinite(chosen.score) ? chosen.score : 0.0f;
  // The count for a name not seen before; merge_earlier replaces it when the id is already in the
  // list.
  entry.captures = 1;
  entry.first_seen = entry.last_seen = now;
  return entry;
}

// Folds the earlier entry of the same id into the new one.
void merge_earlier(HistoryEntry& fresh, const HistoryEntry& earlier, bool has_user, std::uint64_t now) {
  // Counts up from the earlier entry, so 4 becomes 5, and stays at the maximum rather than
  // wrapping to 0.
  fresh.captures =
      earlier.captures == std::numeric_limits<std::uint32_t>::max() ? earlier.captures : earlier.captures + 1;
  // The system clock can be set back between captures, so the smaller time is kept.
  fresh.first_seen = std::min(earlier.first_seen, now);
  if (!has_user && earlier.verified) {
    // A failed look-up must not wipe what an earlier capture verified.
    fresh.username = earlier.username;
    fresh.display_name = earlier.display_name;
    fresh.user_id = earlier.user_id;
    fresh.avatar_url = earlier.avatar_url;
    fresh.has_verified_badge = earlier.has_verified_badge;
    fresh.is_banned = earlier.is_banned;
    fresh.created = earlier.created;
    fresh.verified = true;
  }
}

// history.json's text with as many entries, newest first, as its reader takes; and how
// many that is.
struct FittingArchive {
  std::string text;
  std::size_t kept = 0;
};

Result<std::string> archive_text(const std::vector<HistoryEntry>& list, std::size_t count) {
  const auto end = list.begin() + static_cast<std::ptrdiff_t>(count);
  return json::pretty_text(history_archive_to_json(std::vector<HistoryEntry>(list.begin(), end)));
}

// Tries the whole list first and, when it is too large, halves the range of counts until the two
// bounds are neighbours. With 100 entries it tries 50, then 75 if 50 fitted or 25 if not, so about
// seven more texts are built rather than up to a hundred.
Result<FittingArchive> fitting_archive(const std::vector<HistoryEntry>& list) {
  auto whole = archive_text(list, list.size());
  if (!whole) return fail(std::move(whole.error()));
  if (whole->size() <= config::history_size_limit) return FittingArchive{std::move(*whole), list.size()};
  // The largest count that fits: `fits` always does, `too_many` never.
  auto best = archive_text(list, 0);
  if (!best) return fail(std::move(best.error()));
  std::size_t fits = 0;
  std::size_t too_many = list.size();
  while (too_many - fits > 1) {
    const std::size_t middle = fits + (too_many - fits) / 2;
    auto text = archive_text(list, middle);
    if (!text) return fail(std::move(text.error()));
    if (text->size() <= config::history_size_limit) {
      fits = middle;
      // Updated together with `fits`, so the text returned is the one for that count.
      best = std::move(text);
    } else {
      too_many = middle;
    }
  }
  return FittingArchive{std::move(*best), fits};
}

// The log line carries the first reason; the notice gives just the count, such as "3 entries of
// history.json couldn't be read and were left out".
void report_dropped_entries(const HistoryArchive& archive) {
  const std::string count = std::to_string(archive.dropped);
  const bool one = archive.dropped == 1;
  const std::string reason = archive.first_drop_reason ? archive.first_drop_reason->log_text() : std::string();
  diagnostics::warn(log_target, std::string(config::history_file_name) + ": left out " + count +
                                    (one ? " unreadable entry (" : " unreadable entries (the first: ") + reason + ")");
  diagnostics::notice(count + (one ? " entry" : " entries") + " of " + std::string(config::history_file_name) +
                      " couldn't be read and " + (one ? "was" : "were") + " left out");
}

}  // namespace

std::uint64_t unix_seconds_now() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  // A clock set before 1970 gives a negative count, which the cast alone would turn into a huge
  // time.
  return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

History::History(const platform::Folders& folders, platform::EventEmitter& events, std::vector<HistoryEntry> loaded,
                 Clock clock)
    : folders_(folders), events_(events), clock_(clock ? std::move(clock) : Clock(unix_seconds_now)) {
  // The list is newest first, so cutting the tail drops the oldest entries.
  if (loaded.size() > capacity) loaded.resize(capacity);
  entries_.assign(std::make_move_iterator(loaded.begin()), std::make_move_iterator(loaded.end()));
}

std::vector<HistoryEntry> History::entries() const {
  std::shared_lock lock(entries_mutex_);
  return {entries_.begin(), entries_.end()};
}

void History::record(const Candidate& chosen, const std::optional<VerifiedUser>& user) {
  const std::uint64_t now = clock_();
  HistoryEntry fresh = entry_for_capture(chosen, user, now);
  std::lock_guard save_lock(save_mutex_);
  {
    std::unique_lock lock(entries_mutex_);
    const auto earlier =
        std::find_if(entries_.begin(), entries_.end(), [&](const HistoryEntry& e) { return e.id == fresh.id; });
    if (earlier != entries_.end()) {
      // The merge reads through the iterator, so it has to come before the erase that invalidates
      // it.
      merge_earlier(fresh, *earlier, user.has_value(), now);
      entries_.erase(earlier);
    }
    entries_.push_front(std::move(fresh));
    while (entries_.size() > capacity) entries_.pop_back();
  }
  persist_locked();
}

Result<std::vector<HistoryEntry>> History::forget(std::string_view id) {
  // The id is compared as given, so it must be in the stored lower case; an unknown id removes
  // nothing but still saves and announces.
  return change_and_save(
      [id](Entries& entries) { std::erase_if(entries, [&](const HistoryEntry& e) { return e.id == id; }); });
}

Result<std::vector<HistoryEntry>> History::clear() {
  return change_and_save([](Entries& entries) { entries.clear(); });
}

void History::persist() {
  std::lock_guard save_lock(save_mutex_);
  persist_locked();
}

void History::persist_locked() {
  Entries copy;
  {
    std::shared_lock lock(entries_mutex_);
    copy = entries_;
  }
  auto saved = save(copy);
  if (!saved) {
    diagnostics::warn(log_target, "could not save history: " + saved.error().log_text());
    // The change stays in memory, so the window gets the full list although the file was not
    // updated.
    announce({copy.begin(), copy.end()});
    return;
  }
  if (saved->size() < copy.size()) {
    // Every change holds the save lock, so the list is still the one just copied.
    std::unique_lock lock(entries_mutex_);
    entries_.resize(saved->size());
  }
  announce(*saved);
}

Result<std::vector<HistoryEntry>> History::change_and_save(const std::function<void(Entries&)>& change) {
  std::lock_guard save_lock(save_mutex_);
  Entries next;
  {
    std::shared_lock lock(entries_mutex_);
    next = entries_;
  }
  change(next);
  auto saved = save(next);
  if (!saved) {
    diagnostics::warn(log_target, "could not save history: " + saved.error().log_text());
    // Returning here leaves the live list as it was and sends no event.
    return saved;
  }
  {
    std::unique_lock lock(entries_mutex_);
    // Takes the saved list rather than `next`, since the save may have left out the oldest
    // entries.
    entries_.assign(saved->begin(), saved->end());
  }
  announce(*saved);
  return saved;
}

Result<std::vector<HistoryEntry>> History::save(const Entries& entries) {
  std::vector<HistoryEntry> list(entries.begin(), entries.end());
  auto archive = fitting_archive(list);
  if (!archive) return fail(std::move(archive.error()));
  if (archive->kept < list.size()) {
    // Its reader would set a larger file aside, and the whole history with it.
    diagnostics::warn(log_target, std::string(config::history_file_name) + " would be larger than " +
                                      std::to_string(config::history_size_limit) + " bytes: left out the " +
                                      std::to_string(list.size() - archive->kept) + " oldest entries");
    // The returned list must match the text being written, since callers bring the live list in
    // line with it.
    list.resize(archive->kept);
  }
  if (auto saved = config::write_json_text(folders_, config::history_file_name, archive->text); !saved) {
    return fail(std::move(saved.error()));
  }
  return list;
}

void History::announce(const std::vector<HistoryEntry>& list) {
  // When the list cannot be turned into text, no event is sent.
  if (auto payload = json::compact_text(history_entries_to_json(list))) {
    events_.emit_to(history_event_window, history_event, std::move(*payload));
  }
}

std::vector<HistoryEntry> load_history(const platform::Folders& folders) {
  auto archive = config::load_or_default(folders, config::history_file_name, read_history_archive, HistoryArchive{});
  if (archive.dropped > 0) report_dropped_entries(archive);
  auto entries = std::move(archive.entries);
  if (entries.size() > History::capacity) entries.resize(History::capacity);
  return entries;
}

}  // namespace tavrin
