/*
 * Checks the JSON form of the history in both directions and what loading does with damaged files.
 * Fixture files hold the exact expected texts, and two_entries builds the same data in memory. The
 * reader tests change one spot of the fixture and expect one of two outcomes: a fault inside an
 * entry costs that entry, a fault in the list around it refuses the whole text. The load tests
 * then put such texts on disk and follow them through load_history, the log and the next save.
 */
#include "history/history_json.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "history/history.h"
#include "json/json_text.h"
#include "log_sinks/log_ring.h"
#include "platform/fake/recording_event_emitter.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

// A fixture that can't be opened fails the running test by name and yields an empty text, since a
// function that returns a value can't use the ASSERT macros.
std::string fixture(const std::string& name) {
  const char* root = std::getenv("TAVRIN_SOURCE_DIR");
  // Binary mode keeps the bytes as they are, which matters because the golden test compares whole
  // texts. Without the variable, the path starts at the current folder.
  std::ifstream in(std::string(root ? root : ".") + "/tests/fixtures/history/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return {std::istreambuf_iterator<char>(in), {}};
}

// These values have to match two-entries.json and two-entries.compact.json field by field. The
// first entry fills the optional profile fields, the second leaves them unset, so both forms are
// covered.
std::vector<HistoryEntry> two_entries() {
  HistoryEntry verified;
  verified.id = "playerone_23";
  verified.username = "PlayerOne_23";
  verified.display_name = "Player One";
  verified.user_id = 123456789;
  verified.avatar_url = "https://example.invalid/a.png";
  verified.has_verified_badge = true;
  verified.created = "2019-03-04T05:06:07.89Z";
  verified.verified = true;
  verified.score = 0.82f;
  verified.captures = 3;
  verified.first_seen = 1700000000;
  verified.last_seen = 1700000600;
  HistoryEntry unverified;
  unverified.id = "nobody";
  unverified.username = "Nobody";
  unverified.score = 1.0f;
  unverified.captures = 1;
  unverified.first_seen = unverified.last_seen = 1700000100;
  return {verified, unverified};
}

HistoryArchive archive_of(std::vector<HistoryEntry> entries) {
  HistoryArchive archive;
  archive.entries = std::move(entries);
  return archive;
}

TEST(HistoryGolden, FileAndEventTexts) {
  EXPECT_EQ(json::pretty_text(history_archive_to_json(two_entries())).value(), fixture("two-entries.json"));
  EXPECT_EQ(json::compact_text(history_entries_to_json(two_entries())).value(), fixture("two-entries.compact.json"));
  EXPECT_EQ(json::pretty_text(history_archive_to_json({})).value(), fixture("empty.json"));
  // Reading is checked as the inverse of the first line of this test. The comparison covers the
  // whole archive, so it also demands that no entry was dropped.
  EXPECT_EQ(read_history_archive(fixture("two-entries.json")).value(), archive_of(two_entries()));
}

TEST(HistoryReader, MissingEntriesKeyIsAnEmptyHistory) {
  EXPECT_EQ(read_history_archive("{}").value(), HistoryArchive{});
  EXPECT_EQ(read_history_archive(R"({"other": 1})").value(), HistoryArchive{});
}

TEST(HistoryReader, ProfileFieldsMayBeMissing) {
  auto entries = read_history_archive(
      R"({"entries":[{"id":"a","username":"A","hasVerifiedBadge":false,"isBanned":false,"verified":false,)"
      R"("score":1,"captures":1,"firstSeen":2,"lastSeen":3}]})");
  ASSERT_TRUE(entries) << entries.error().log_text();
  EXPECT_EQ(entries->dropped, 0u);
  EXPECT_EQ(entries->entries.at(0).display_name, std::nullopt);
  EXPECT_EQ(entries->entries.at(0).user_id, std::nullopt);
  EXPECT_EQ(entries->entries.at(0).score, 1.0f);
}

TEST(HistoryReader, NullScoreReadsAsZero) {
  auto text = fixture("two-entries.json");
  // Replaces the four characters of the first entry's score. The text is then valid JSON with a
  // null where a number belongs, which is accepted for this field.
  text.replace(text.find("0.82"), 4, "null");
  EXPECT_EQ(read_history_archive(text).value().entries.at(0).score, 0.0f);
}

// One edit of the fixture: the first place that holds from gets to instead, and error is the
// beginning of the message expected afterwards. name becomes part of the test's name, so it may
// hold just letters, digits and underscores and must be unique within its suite.
struct EntryChange {
  std::string name;
  std::string from;
  std::string to;
  std::string error;
  friend std::ostream& operator<<(std::ostream& out, const EntryChange& c) { return out << c.name; }
};

// The fixture with one change made in its first entry.
std::string fixture_with(const EntryChange& change) {
  auto text = fixture("two-entries.json");
  const auto at = text.find(change.from);
  EXPECT_NE(at, std::string::npos) << change.from;
  // The guard matters because replace throws std::out_of_range for npos, which would hide which
  // text wasn't found.
  if (at != std::string::npos) text.replace(at, change.from.size(), change.to);
  return text;
}

class HistoryReaderDropsAnEntry : public ::testing::TestWithParam<EntryChange> {};

TEST_P(HistoryReaderDropsAnEntry, AndKeepsTheOthers) {
  auto archive = read_history_archive(fixture_with(GetParam()));
  ASSERT_TRUE(archive) << archive.error().log_text();
  // The edit hits the first entry, so the second must come through unchanged.
  EXPECT_EQ(archive->entries, std::vector<HistoryEntry>{two_entries()[1]});
  EXPECT_EQ(archive->dropped, 1u);
  ASSERT_TRUE(archive->first_drop_reason);
  // rfind with position 0 is a test for a prefix: the message may go on after the expected part,
  // for example with a position.
  EXPECT_EQ(archive->first_drop_reason->payload().rfind(GetParam().error, 0), 0u)
      << archive->first_drop_reason->payload();
}

// The numbers sit just past a limit. 4294967296 is 2^32, one more than 32 bits hold; 1e39 is above
// the largest float, about 3.4e38; 9007199254740993 is 2^53 + 1, the first whole number a double
// can't represent. DuplicateId turns the username line into a second id, and the repeated key is
// what gets reported.
INSTANTIATE_TEST_SUITE_P(
    Rules, HistoryReaderDropsAnEntry,
    ::testing::Values(EntryChange{"MissingVerified", "\"verified\": true,", "", "missing field `verified`"},
                      EntryChange{"NegativeCaptures", "\"captures\": 3", "\"captures\": -1", "invalid value"},
                      EntryChange{"CapturesOver32Bits", "\"captures\": 3", "\"captures\": 4294967296", "invalid value"},
                      EntryChange{"ScoreBeyondFloat", "0.82", "1e39", "invalid value"},
                      // A page would show and link it as 9007199254740992, another account.
                      EntryChange{"UserIdBeyondWhatAPageHolds", "123456789", "9007199254740993", "invalid value"},
                      EntryChange{"ScoreAsText", "0.82", "\"0.82\"", "invalid type: string"},
                      EntryChange{"DuplicateId", "\"username\": \"PlayerOne_23\"", "\"id\": \"x\"",
                                  "duplicate field `id`"}),
    [](const auto& info) { return info.param.name; });

class HistoryReaderRefuses : public ::testing::TestWithParam<EntryChange> {};

TEST_P(HistoryReaderRefuses, AFileThatIsNoHistory) {
  auto archive = read_history_archive(fixture_with(GetParam()));
  ASSERT_FALSE(archive);
  EXPECT_EQ(archive.error().payload().rfind(GetParam().error, 0), 0u) << archive.error().payload();
}

// Both edits keep the text well-formed JSON by leaving the original list under some key. The
// refusal therefore comes from the rules for "entries" and not from a syntax error.
INSTANTIATE_TEST_SUITE_P(Rules, HistoryReaderRefuses,
                         ::testing::Values(EntryChange{"EntriesNotAList", "\"entries\": [", "\"entries\": 5, \"x\": [",
                                                       "invalid type: integer `5`, expected a sequence"},
                                           EntryChange{"EntriesTwice", "\"entries\": [",
                                                       "\"entries\": [], \"entries\": [", "duplicate field `entries`"}),
                         [](const auto& info) { return info.param.name; });

TEST(HistoryLoad, ACorruptFileIsMovedAsideAndTheHistoryStartsEmpty) {
  testing::TempDir dir;
  platform::FixedFolders folders(dir.path() / "roaming", dir.path() / "local");
  const auto folder = dir.path() / "roaming" / "app.tavrin.desk";
  std::filesystem::create_directories(folder);
  // The temporary stream is closed at the end of this statement, so the unfinished JSON is on disk
  // before load_history looks for it. The folder has to exist first, as a stream doesn't create
  // one.
  std::ofstream(folder / "history.json") << "{\"entries\": [";
  testing::LogCapture log;
  EXPECT_TRUE(load_history(folders).empty());
  EXPECT_TRUE(std::filesystem::exists(folder / "history.json.corrupt"));
  ASSERT_EQ(log.messages().size(), 2u);
  EXPECT_EQ(log.messages()[0].rfind("history.json is unreadable (", 0), 0u);
  EXPECT_EQ(
      log.messages()[1],
      "history.json couldn't be read, so Tavrin started from the defaults (the file is kept as history.json.corrupt)");
}

TEST(HistoryLoad, UnreadableEntriesAreLeftOutWithAWarningAndANoticeAndTheRestIsKept) {
  testing::TempDir dir;
  platform::FixedFolders folders(dir.path() / "roaming", dir.path() / "local");
  const auto folder = dir.path() / "roaming" / "app.tavrin.desk";
  std::filesystem::create_directories(folder);
  std::string text = fixture_with({"NegativeCaptures", "\"captures\": 3", "\"captures\": -1", ""});
  const std::string list = "\"entries\": [";
  // Puts a null in front of the list. Together with the negative captures that makes two
  // unreadable entries, and the null is the first, so its reason is the one logged.
  text.replace(text.find(list), list.size(), list + "null, ");
  std::ofstream(folder / "history.json", std::ios::binary) << text;
  testing::LogCapture log;
  const auto loaded = load_history(folders);
  EXPECT_EQ(loaded, std::vector<HistoryEntry>{two_entries()[1]});
  EXPECT_EQ(log.messages(),
            (std::vector<std::string>{"history.json: left out 2 unreadable entries (the first: invalid type: null, "
                                      "expected struct HistoryEntry at line 2, column 18)",
                                      "2 entries of history.json couldn't be read and were left out"}));
  // The two messages differ in target: the detailed one belongs to the history's own log, the
  // short one goes out as a notice.
  EXPECT_EQ(log_sinks::parse_log_line(log.lines().at(0))->target, "jix_lumiro_lib::history");
  EXPECT_EQ(log_sinks::parse_log_line(log.lines().at(1))->target, "notice");
  // The file is a history: it stays where it is until the next save replaces it.
  EXPECT_FALSE(std::filesystem::exists(folder / "history.json.corrupt"));
  platform::fake::RecordingEventEmitter events;
  History history(folders, events, loaded);
  // Saving writes the loaded entries alone. Reading the file again gives an archive without drops,
  // so the unreadable entries are gone from disk from here on.
  history.persist();
  std::ifstream saved(folder / "history.json", std::ios::binary);
  EXPECT_EQ(read_history_archive(std::string{std::istreambuf_iterator<char>(saved), {}}).value(), archive_of(loaded));
}

}  // namespace
}  // namespace tavrin
