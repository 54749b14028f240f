/*
 * Exercises the history of captured names: how a capture is recorded or merged, how entries are
 * removed, and how memory, file and event stay in step. The fixture gives each test its own
 * folder, an emitter that records events and a clock the test sets by hand. A change passes
 * through the list in memory, then the save, then an event for the main window. A failed save has
 * two outcomes: record keeps its change and announces it, while forget and clear return the error
 * and leave everything as it was.
 */
#include "history/history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <thread>

#include "config/store.h"
#include "history/history_json.h"
#include "json/json_text.h"
#include "log_sinks/log_ring.h"
#include "platform/fake/recording_event_emitter.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "unit/config/private_mount.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

Candidate candidate(std::string username, float score = 0.5f) {
  Candidate c;
  c.username = std::move(username);
  c.raw = c.username;
  c.score = score;
  return c;
}

// The badge and ban flags are set to true so that a test can tell a copied flag from a default
// one.
VerifiedUser verified(std::uint64_t id, std::string name) {
  VerifiedUser user;
  user.id = id;
  user.name = name;
  user.display_name = name + " Display";
  user.has_verified_badge = true;
  user.avatar_url = "https://example.invalid/" + std::to_string(id) + ".png";
  user.created = "2020-01-02T03:04:05Z";
  user.is_banned = true;
  return user;
}

// The id is used as given, without lower-casing, so callers pass it in the form record looks for.
HistoryEntry stored(std::string id, std::uint64_t seen) {
  HistoryEntry entry;
  entry.id = id;
  entry.username = id;
  entry.score = 0.25f;
  entry.captures = 1;
  entry.first_seen = entry.last_seen = seen;
  return entry;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class HistoryTest : public ::testing::Test {
 protected:
  History make(std::vector<HistoryEntry> loaded = {}) {
    // The clock reads now through this on every call, so a test moves time by changing the member,
    // even after make. The fixture has to outlive the history for the same reason.
    return History(folders, events, std::move(loaded), [this] { return now; });
  }
  fs::path file() const { return dir.path() / "roaming" / "app.tavrin.desk" / "history.json"; }
  std::vector<HistoryEntry> on_disk() const { return read_history_archive(read_file(file())).value().entries; }

  // Must stay above folders: members are initialized in the order of their declaration, and
  // folders builds its paths from dir.
  testing::TempDir dir;
  platform::FixedFolders folders{dir.path() / "roaming", dir.path() / "local"};
  platform::fake::RecordingEventEmitter events;
  std::uint64_t now = 1'700'000'000;
};

TEST_F(HistoryTest, FirstCaptureCreatesALowerCaseEntryAtTheFront) {
  // An entry already in the list shows that the new one goes in front and isn't appended.
  auto history = make({stored("older", 5)});
  history.record(candidate("PlayerOne_23", 0.82f), std::nullopt);
  const auto entries = history.entries();
  ASSERT_EQ(entries.size(), 2u);
  HistoryEntry expected;
  expected.id = "playerone_23";
  expected.username = "PlayerOne_23";
  expected.score = 0.82f;
  expected.captures = 1;
  expected.first_seen = expected.last_seen = now;
  EXPECT_EQ(entries[0], expected);
  EXPECT_EQ(entries[1].id, "older");
  EXPECT_EQ(on_disk(), entries);
}

TEST_F(HistoryTest, RecaptureMovesTheEntryToTheFrontAndCounts) {
  auto history = make();
  history.record(candidate("PlayerOne"), std::nullopt);
  history.record(candidate("Other"), std::nullopt);
  // Time moves between the captures so that first_seen and last_seen can differ: the first must
  // keep the old time, the second takes the new one.
  now += 60;
  history.record(candidate("PLAYERONE", 0.9f), std::nullopt);
  const auto entries = history.entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].id, "playerone");
  EXPECT_EQ(entries[0].username, "PLAYERONE");  // neither capture was verified: the new text
  EXPECT_EQ(entries[0].captures, 2u);
  EXPECT_EQ(entries[0].first_seen, now - 60);
  EXPECT_EQ(entries[0].last_seen, now);
  EXPECT_EQ(entries[0].score, 0.9f);
}

TEST_F(HistoryTest, AFailedLookUpKeepsWhatAnEarlierCaptureVerified) {
  auto history = make();
  history.record(candidate("PlayerOne", 0.7f), verified(42, "PlayerOne"));
  now += 10;
  // Same id in other letters, but no profile this time. The verified name and profile stay, while
  // score, last_seen and captures still follow the new capture.
  history.record(candidate("playerone", 0.3f), std::nullopt);
  const auto entry = history.entries().at(0);
  EXPECT_TRUE(entry.verified);
  EXPECT_EQ(entry.username, "PlayerOne");
  EXPECT_EQ(entry.display_name, "PlayerOne Display");
  EXPECT_EQ(entry.user_id, 42u);
  EXPECT_EQ(entry.avatar_url, "https://example.invalid/42.png");
  EXPECT_TRUE(entry.has_verified_badge);
  EXPECT_TRUE(entry.is_banned);
  EXPECT_EQ(entry.created, "2020-01-02T03:04:05Z");
  EXPECT_EQ(entry.score, 0.3f);  // always the new capture's
  EXPECT_EQ(entry.last_seen, now);
  EXPECT_EQ(entry.captures, 2u);
}

TEST_F(HistoryTest, AVerifiedRecaptureTakesEveryProfileFieldFromTheNewResult) {
  auto history = make();
  history.record(candidate("PlayerOne"), verified(1, "PlayerOne"));
  auto newer = verified(2, "playerONE");
  // Emptying two optional fields and clearing the ban separates replacing from merging: had the
  // new profile just filled gaps, the values of user 1 would still be there.
  newer.avatar_url.reset();
  newer.created.reset();
  newer.is_banned = false;
  history.record(candidate("playerONE"), newer);
  const auto entry = history.entries().at(0);
  EXPECT_EQ(entry.username, "playerONE");
  EXPECT_EQ(entry.user_id, 2u);
  EXPECT_EQ(entry.avatar_url, std::nullopt);
  EXPECT_EQ(entry.created, std::nullopt);
  EXPECT_FALSE(entry.is_banned);
}

TEST_F(HistoryTest, CapturesSaturateAndFirstSeenNeverMovesForward) {
  auto old = stored("playerone", now + 500);  // a clock that went back meanwhile
  // The largest 32-bit value. A plain increment would wrap to 0; the count has to stay here
  // instead.
  old.captures = 4294967295u;
  auto history = make({old});
  history.record(candidate("PlayerOne"), std::nullopt);
  EXPECT_EQ(history.entries()[0].captures, 4294967295u);
  // The earlier of the stored time and the current one wins: now + 500 against now gives now.
  EXPECT_EQ(history.entries()[0].first_seen, now);
}

TEST_F(HistoryTest, OnlyTheFrontMostEntryOfAnIdIsMerged) {
  // The two entries named dup carry different times, so first_seen tells which one was merged: 1
  // for the front one, 3 for the one left alone.
  auto history = make({stored("dup", 1), stored("x", 2), stored("dup", 3)});
  history.record(candidate("Dup"), std::nullopt);
  const auto entries = history.entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].id, "dup");
  EXPECT_EQ(entries[0].first_seen, 1u);
  EXPECT_EQ(entries[2].id, "dup");  // the second one stays
  EXPECT_EQ(entries[2].first_seen, 3u);
}

TEST_F(HistoryTest, AtCapacityANewNameDropsTheOldest) {
  std::vector<HistoryEntry> full;
  // p0 is in front and p99 at the end, although p0 has the smallest time. Dropping goes by place
  // in the list and not by last_seen: the newcomer would be entry 101, so p99 goes and p98 becomes
  // the last.
  for (int i = 0; i < 100; ++i) full.push_back(stored("p" + std::to_string(i), i));
  auto history = make(full);
  history.record(candidate("Newcomer"), std::nullopt);
  const auto entries = history.entries();
  ASSERT_EQ(entries.size(), 100u);
  EXPECT_EQ(entries.front().id, "newcomer");
  EXPECT_EQ(entries.back().id, "p98");
}

TEST_F(HistoryTest, NonFiniteScoreIsStoredAsZeroSoTheFileStaysReadable) {
  auto history = make();
  // JSON has no number for NaN. Memory and file must both hold 0, so that a reload gives the same
  // entry.
  history.record(candidate("Nan", std::numeric_limits<float>::quiet_NaN()), std::nullopt);
  EXPECT_EQ(history.entries()[0].score, 0.0f);
  EXPECT_EQ(on_disk().at(0).score, 0.0f);
}

TEST_F(HistoryTest, ForgetRemovesEveryExactMatchOnly) {
  auto history = make({stored("dup", 1), stored("x", 2), stored("dup", 3)});
  // Unlike record, forget doesn't lower-case its argument. An id that matches nothing is no error:
  // the unchanged list of three comes back.
  EXPECT_EQ(history.forget("DUP").value().size(), 3u);
  EXPECT_EQ(history.entries().size(), 3u);
  const auto left = history.forget("dup").value();
  EXPECT_EQ(left, history.entries());
  ASSERT_EQ(history.entries().size(), 1u);
  EXPECT_EQ(history.entries()[0].id, "x");
  EXPECT_EQ(on_disk(), history.entries());
  EXPECT_TRUE(history.clear().value().empty());
  EXPECT_TRUE(history.entries().empty());
}

TEST_F(HistoryTest, EveryPersistAnnouncesTheCompactListToTheMainWindow) {
  auto history = make();
  history.record(candidate("PlayerOne", 0.82f), std::nullopt);
  ASSERT_TRUE(history.clear());
  history.persist();
  const auto sent = events.events();
  // One event each for record, clear and the bare persist, although the last one changed nothing.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].window_label, "main");
  EXPECT_EQ(sent[0].event, "lumiro://history");
  EXPECT_EQ(sent[0].json_payload,
            R"([{"id":"playerone","username":"PlayerOne","displayName":null,"userId":null,"avatarUrl":null,)"
            R"("hasVerifiedBadge":false,"isBanned":false,"created":null,"verified":false,"score":0.82,"captures":1,)"
            R"("firstSeen":1700000000,"lastSeen":1700000000}])");
  EXPECT_EQ(sent[1].json_payload, "[]");
  EXPECT_EQ(sent[2].json_payload, "[]");
  // The file has the indented layout with an "entries" object around the list; the event carries
  // the bare list in compact form.
  EXPECT_EQ(read_file(file()), "{\n  \"entries\": []\n}");
}

TEST_F(HistoryTest, AFailedSaveIsLoggedAndStillAnnounced) {
  // Makes history.json itself a folder with something in it, so a file can neither be written
  // there nor take its place.
  fs::create_directories(file() / "in-the-way");
  testing::LogCapture log;
  auto history = make();
  history.record(candidate("PlayerOne"), std::nullopt);
  EXPECT_EQ(log.messages(), std::vector<std::string>{"could not save history: Is a directory"});
  EXPECT_EQ(log_sinks::parse_log_line(log.lines().at(0))->target, "jix_lumiro_lib::history");
  ASSERT_EQ(events.events().size(), 1u);
  EXPECT_NE(events.events()[0].json_payload.find("\"playerone\""), std::string::npos);
}

TEST_F(HistoryTest, LoadKeepsTheFirst100) {
  std::vector<HistoryEntry> many;
  for (int i = 0; i < 150; ++i) many.push_back(stored("p" + std::to_string(i), i));
  fs::create_directories(file().parent_path());
  // Written directly, because a History would cut the list to 100 before saving.
  std::ofstream(file(), std::ios::binary) << json::pretty_text(history_archive_to_json(many)).value();
  const auto loaded = load_history(folders);
  ASSERT_EQ(loaded.size(), 100u);
  EXPECT_EQ(loaded.front().id, "p0");
  EXPECT_EQ(loaded.back().id, "p99");
  // The constructor applies the same limit to a list handed to it.
  EXPECT_EQ(make(many).entries().size(), 100u);
}

TEST_F(HistoryTest, ConcurrentRecordsEndWithTheLastSaveMatchingTheLastEvent) {
  auto history = make();
  std::vector<std::thread> capturers;
  for (int t = 0; t < 4; ++t) {
    capturers.emplace_back([&, t] {
      // Four threads with 25 names each, all different (0 to 24, 100 to 124 and so on), give
      // exactly 100 entries. None is merged or pushed out, and the event count below can be exact.
      for (int i = 0; i < 25; ++i) history.record(candidate("P" + std::to_string(t * 100 + i)), std::nullopt);
    });
  }
  for (auto& c : capturers) c.join();
  const auto sent = events.events();
  ASSERT_EQ(sent.size(), 100u);
  // If two records could interleave between saving and announcing, the last event might describe a
  // list that a later save had already replaced. Comparing it with the file catches that.
  EXPECT_EQ(sent.back().json_payload, json::compact_text(history_entries_to_json(on_disk())).value());
  EXPECT_EQ(on_disk(), history.entries());
}

TEST_F(HistoryTest, AHistoryTooLargeForItsReaderDropsItsOldestEntries) {
  // Entries of a file written before texts from the hosts had bounds: 20 of 1 MiB each.
  std::vector<HistoryEntry> loaded;
  for (int i = 0; i < 20; ++i) {
    loaded.push_back(stored("big" + std::to_string(i), 100 + i));
    loaded.back().display_name = std::string(1 << 20, 'x');
  }
  auto history = make(loaded);
  testing::LogCapture log;
  history.record(candidate("PlayerOne"), std::nullopt);
  EXPECT_LE(fs::file_size(file()), config::history_size_limit);
  const auto kept = on_disk();
  // 16777216 bytes are 16 MiB. Sixteen big texts would fill that by themselves, with no room left
  // for the other fields, so 15 of them (big0 to big14) stay beside the new entry. Of 21 entries
  // that leaves 16, and big15 to big19 are the 5 that go.
  ASSERT_EQ(kept.size(), 16u);
  EXPECT_EQ(kept.front().id, "playerone");
  EXPECT_EQ(kept.back().id, "big14");
  // The list in memory is cut together with the file; otherwise the two would disagree until the
  // next start.
  EXPECT_EQ(history.entries(), kept);
  EXPECT_EQ(log.messages(), std::vector<std::string>{"history.json would be larger than 16777216 bytes: left out "
                                                     "the 5 oldest entries"});
  EXPECT_EQ(load_history(folders), kept);
}

// A full disk: a change that cannot be saved is not made, so what the user is told, what
// the program holds and what the file holds stay the same.
TEST_F(HistoryTest, ForgetAndClearThatCannotBeSavedChangeNothing) {
  const fs::path mp = dir.path() / "mnt";
  fs::create_directories(mp);
  auto report = testing::run_on_private_tmpfs(mp, "size=64k", [mp] {
    platform::FixedFolders full(mp, mp / "local");
    platform::fake::RecordingEventEmitter sent;
    History history(full, sent, {stored("alpha", 1), stored("bravo", 2)}, [] { return 5; });
    // Saves once while there is still room. That gives the file to compare with later and accounts
    // for the single event expected at the end.
    history.persist();
    const fs::path history_file = mp / "app.tavrin.desk" / "history.json";
    const std::string before = read_file(history_file);
    {
      std::ofstream filler(mp / "filler", std::ios::binary);
      const std::string block(4096, 'f');
      // 64 blocks of 4096 bytes are 256 KiB, four times what the mount holds, so the loop ends
      // early at the first failed write. Flushing after every block makes the failure show at once
      // and not when the stream closes.
      for (int i = 0; i < 64 && filler.write(block.data(), block.size()).flush(); ++i) {
      }
    }
    auto forgotten = history.forget("alpha");
    auto cleared = history.clear();
    // The callback hands back one string, so all results are joined with bars: both outcomes, the
    // entries in memory, whether the file is unchanged, and the number of events.
    return (forgotten ? std::string("forgotten") : forgotten.error().payload()) + "|" +
           (cleared ? std::string("cleared") : cleared.error().payload()) + "|" +
           std::to_string(history.entries().size()) + "|" + (read_file(history_file) == before ? "same" : "changed") +
           "|" + std::to_string(sent.events().size());
  });
  if (!report) GTEST_SKIP() << "private mounts are not available here";
  // The final 1 is the event of the first persist: neither failed change announced anything.
  EXPECT_EQ(*report, "No space left on device|No space left on device|2|same|1");
}

}  // namespace
}  // namespace tavrin
