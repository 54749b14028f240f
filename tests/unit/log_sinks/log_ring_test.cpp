/*
 * Checks how a tab-separated log line becomes a DiagnosticEntry and how LogRing keeps the newest
 * entries. log_sink joins the two by parsing a line and storing the result in the one ring of the
 * process, so tests that use that ring clear it first.
 */
#include "log_sinks/log_ring.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/case_text.h"

namespace tavrin::log_sinks {
namespace {

struct ParseCase {
  std::string line;
  bool kept;
  // Compared only when the line is kept; the 0 in refused cases has no meaning.
  std::uint64_t at;

  friend void PrintTo(const ParseCase& c, std::ostream* out) { *out << tavrin::testing::case_text(c.line); }
};

class ParseLogLine : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseLogLine, KeepsOnlyLinesWithANumericTimestamp) {
  auto entry = parse_log_line(GetParam().line);
  EXPECT_EQ(entry.has_value(), GetParam().kept) << GetParam().line;
  if (entry) {
    EXPECT_EQ(entry->at, GetParam().at);
  }
}

// A leading plus is accepted but needs digits after it. The largest 64-bit value is kept and one
// more is refused rather than wrapped. All four fields must be there, though the last may be
// empty.
INSTANTIATE_TEST_SUITE_P(Timestamps, ParseLogLine,
                         ::testing::Values(ParseCase{"12\tINFO\tt\tm", true, 12},
                                           ParseCase{"+12\tINFO\tt\tm", true, 12}, ParseCase{"+\tINFO\tt\tm", false, 0},
                                           ParseCase{"-1\tINFO\tt\tm", false, 0}, ParseCase{"\tINFO\tt\tm", false, 0},
                                           ParseCase{"1a\tINFO\tt\tm", false, 0},
                                           ParseCase{"18446744073709551615\tINFO\tt\tm", true, 18446744073709551615ull},
                                           ParseCase{"18446744073709551616\tINFO\tt\tm", false, 0},
                                           ParseCase{"12\tINFO\tt", false, 0}, ParseCase{"12\tINFO\tt\t", true, 12}));

TEST(ParseLogLineFields, FourthFieldIsTheRestOfTheLine) {
  auto entry = parse_log_line("5\tWARN\tnotice\ta\tb\tc");
  ASSERT_TRUE(entry);
  EXPECT_EQ(*entry, (DiagnosticEntry{5, "WARN", "notice", "a\tb\tc"}));
}

// With room for 1000 entries, pushing 1 to 1001 leaves 2 to 1001, oldest first.
TEST(LogRingCapacity, The1001stLineDropsTheFirst) {
  LogRing ring;
  for (int i = 1; i <= 1001; ++i) ring.push({static_cast<std::uint64_t>(i), "INFO", "t", std::to_string(i)});
  auto entries = ring.snapshot();
  ASSERT_EQ(entries.size(), 1000u);
  EXPECT_EQ(entries.front().message, "2");
  EXPECT_EQ(entries.back().message, "1001");
}

TEST(LogSink, StoresParsedLinesInTheProcessRing) {
  log_ring().clear();
  log_sink("7\tINFO\tnotice\thello");
  // Has no timestamp or tabs, so it is left out of the ring without disturbing the entry before
  // it.
  log_sink("not a line");
  auto entries = log_ring().snapshot();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0], (DiagnosticEntry{7, "INFO", "notice", "hello"}));
}

// Four threads write 500 lines each, 2000 in all and twice the capacity, so the ring must end
// exactly full.
TEST(LogSink, ConcurrentWritersNeverExceedTheCapacity) {
  log_ring().clear();
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([] {
      for (int i = 0; i < 500; ++i) log_sink("1\tINFO\tt\tm");
    });
  }
  for (auto& w : writers) w.join();
  EXPECT_EQ(log_ring().snapshot().size(), LogRing::capacity);
}

}  // namespace
}  // namespace tavrin::log_sinks
