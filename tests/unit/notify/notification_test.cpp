/*
 * Follows a notification from raw texts to what is shown. clean_text strips control characters and
 * cuts to a limit, clean_notification turns empty parts into absent ones and refuses an empty
 * title, and notify hands the result to a notifier, here a recording fake. A failure to show is
 * only logged.
 */
#include <gtest/gtest.h>

#include "notify/notification_text.h"
#include "notify/notify_command.h"
#include "platform/fake/recording_notifier.h"
#include "support/case_text.h"
#include "support/log_capture.h"

namespace tavrin::notify {
namespace {

std::string repeat(std::string_view unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

struct CleanCase {
  std::string input;
  std::size_t limit;
  std::string expected;

  friend void PrintTo(const CleanCase& c, std::ostream* out) {
    *out << tavrin::testing::case_text(c.input) << " within " << c.limit;
  }
};

class CleanText : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanText, DropsControlCharactersAndCountsCharacters) {
  EXPECT_EQ(clean_text(GetParam().input, GetParam().limit), GetParam().expected);
}

// The limit counts characters, not bytes: 130 two-byte letters are cut to 120 whole ones, and
// four-byte emoji to 3. U+0085 and U+009F are controls and vanish, while U+00A0, just past that
// range, stays.
INSTANTIATE_TEST_SUITE_P(Table, CleanText,
                         ::testing::Values(CleanCase{"a\tb", 120, "ab"}, CleanCase{"\x01\x1f\x7f", 120, ""},
                                           CleanCase{"x\u0085y\u009fz\u00a0", 120, "xyz\u00a0"},
                                           CleanCase{std::string(150, 't'), 120, std::string(120, 't')},
                                           CleanCase{std::string(300, 'b'), 300, std::string(300, 'b')},
                                           CleanCase{repeat("\u00e9", 130), 120, repeat("\u00e9", 120)},
                                           CleanCase{repeat("\U0001F600", 5), 3, repeat("\U0001F600", 3)},
                                           // Controls do not count against the limit.
                                           CleanCase{"\n\n\nabc", 2, "ab"}));

TEST(CleanNotification, EmptyPartsAreAbsentAndAnEmptyTitleShowsNothing) {
  // The title holds nothing but controls, so it is empty once cleaned and the body cannot save the
  // notification.
  EXPECT_FALSE(clean_notification("\t\n", "body", "src"));
  auto texts = clean_notification("Title", "\r\n", std::nullopt);
  ASSERT_TRUE(texts);
  EXPECT_EQ(texts->body, std::nullopt);
  EXPECT_EQ(texts->source, std::nullopt);
  texts = clean_notification("Title", std::string_view(""), "Mod call");
  EXPECT_EQ(texts->source, "Mod call");
}

// Four calls leave three notifications, because the last title cleans to nothing. The source goes
// on a line of its own below the body; without a body it stands alone, with no newline before it.
TEST(NotifyCommand, ShowsCleanedTextsWithTheSourceLine) {
  platform::fake::RecordingNotifier notifier;
  notify(notifier, "Mod\tcall", "Player1 needs help", "Server A");
  notify(notifier, "Only a title", std::nullopt, std::nullopt);
  notify(notifier, "Source only", std::nullopt, "Server A");
  notify(notifier, "\x07", "never shown", std::nullopt);
  auto shown = notifier.shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].summary, "Modcall");
  EXPECT_EQ(shown[0].body, "Player1 needs help\nFrom Server A");
  EXPECT_EQ(shown[0].display_time, std::chrono::seconds(6));
  EXPECT_EQ(shown[1].body, "");
  EXPECT_EQ(shown[2].body, "From Server A");
}

TEST(NotifyCommand, AFailureIsLoggedAsAWarning) {
  testing::LogCapture log;
  platform::fake::RecordingNotifier notifier;
  notifier.fail_with("org.freedesktop.DBus.Error.ServiceUnknown: no server");
  notify(notifier, "Mod call", std::nullopt, std::nullopt);
  // Exactly one line: the failure is reported once and notify goes on to return normally.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("\tWARN\tjix_lumiro_lib::notify\tdesktop notification failed: "
                                "org.freedesktop.DBus.Error.ServiceUnknown: no server"),
            std::string::npos);
}

}  // namespace
}  // namespace tavrin::notify
