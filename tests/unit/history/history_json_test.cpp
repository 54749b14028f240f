#include "history/history_json.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "history/history.h"
#include "json/json_text.h"
#include "platform/fake/recording_event_emitter.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

std::string fixture(const std::string& name) {
  const char* root = std::getenv("TAVRIN_SOURCE_DIR");
  std::ifstream in(std::string(root ? root : ".") + "/tests/fixtures/history/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return {std::istreambuf_iterator<char>(in), {}};
}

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

TEST(HistoryGolden, FileAndEventTexts) {
  EXPECT_EQ(json::pretty_text(history_archive_to_json(two_entries())).value(), fixture("two-entries.json"));
  EXPECT_EQ(json::compact_text(history_entries_to_json(two_entries())).value(), fixture("two-entries.compact.json"));
  EXPECT_EQ(json::pretty_text(history_archive_to_json({})).value(), fixture("empty.json"));
  EXPECT_EQ(read_history_archive(fixture("two-entries.json")).value(), two_entries());
}

TEST(HistoryReader, MissingEntriesKeyIsAnEmptyHistory) {
  EXPECT_TRUE(read_history_archive("{}").value().empty());
  EXPECT_TRUE(read_history_archive(R"({"other": 1})").value().empty());
}

TEST(HistoryReader, ProfileFieldsMayBeMissing) {
  auto entries = read_history_archive(
      R"({"entries":[{"id":"a","username":"A","hasVerifiedBadge":false,"isBanned":false,"verified":false,)"
      R"("score":1,"captures":1,"firstSeen":2,"lastSeen":3}]})");
  ASSERT_TRUE(entries) << entries.error().display();
  EXPECT_EQ(entries->at(0).display_name, std::nullopt);
  EXPECT_EQ(entries->at(0).user_id, std::nullopt);
  EXPECT_EQ(entries->at(0).score, 1.0f);
}

TEST(HistoryReader, NullScoreReadsAsZero) {
  auto text = fixture("two-entries.json");
  text.replace(text.find("0.82"), 4, "null");
  EXPECT_EQ(read_history_archive(text).value().at(0).score, 0.0f);
}

struct Refusal {
  std::string name;
  std::string from;
  std::string to;
  std::string error;
  friend std::ostream& operator<<(std::ostream& out, const Refusal& c) { return out << c.name; }
};

class HistoryReaderRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(HistoryReaderRefuses, TheWholeFile) {
  auto text = fixture("two-entries.json");
  const auto at = text.find(GetParam().from);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, GetParam().from.size(), GetParam().to);
  auto entries = read_history_archive(text);
  ASSERT_FALSE(entries);
  EXPECT_EQ(entries.error().payload().rfind(GetParam().error, 0), 0u) << entries.error().payload();
}

INSTANTIATE_TEST_SUITE_P(
    Rules, HistoryReaderRefuses,
    ::testing::Values(Refusal{"MissingVerified", "\"verified\": true,", "", "missing field `verified`"},
                      Refusal{"NegativeCaptures", "\"captures\": 3", "\"captures\": -3", "invalid value"},
                      Refusal{"CapturesOver32Bits", "\"captures\": 3", "\"captures\": 4294967296", "invalid value"},
                      Refusal{"ScoreBeyondFloat", "0.82", "1e39", "invalid value"},
                      Refusal{"ScoreAsText", "0.82", "\"0.82\"", "invalid type: string"},
                      Refusal{"DuplicateId", "\"username\": \"Nobody\"", "\"id\": \"x\"", "duplicate field `id`"},
                      Refusal{"EntriesNotAList", "\"entries\": [", "\"entries\": 5, \"x\": [", "invalid type: integer `5`, expected a sequence"}),
    [](const auto& info) { return info.param.name; });

TEST(HistoryLoad, ACorruptFileIsMovedAsideAndTheHistoryStartsEmpty) {
  testing::TempDir dir;
  platform::FixedFolders folders(dir.path() / "roaming", dir.path() / "local");
  const auto folder = dir.path() / "roaming" / "app.tavrin.desk";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "history.json") << "{\"entries\": [";
  testing::LogCapture log;
  EXPECT_TRUE(load_history(folders).empty());
  EXPECT_TRUE(std::filesystem::exists(folder / "history.json.corrupt"));
  ASSERT_EQ(log.messages().size(), 1u);
  EXPECT_EQ(log.messages()[0].rfind("history.json is unreadable (", 0), 0u);
}

}  // namespace
}  // namespace tavrin
