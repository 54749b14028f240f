#include "notify/notification_text.h"

#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "notify/notify_command.h"
#include "notify/toast_xml.h"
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
  EXPECT_FALSE(clean_notification("\t\n", "body", "src"));
  auto texts = clean_notification("Title", "\r\n", std::nullopt);
  ASSERT_TRUE(texts);
  EXPECT_EQ(texts->body, std::nullopt);
  EXPECT_EQ(texts->source, std::nullopt);
  texts = clean_notification("Title", std::string_view(""), "Mod call");
  EXPECT_EQ(texts->source, "Mod call");
}

struct EscapeCase {
  std::string input;
  std::string expected;

  friend void PrintTo(const EscapeCase& c, std::ostream* out) { *out << tavrin::testing::case_text(c.input); }
};

class XmlEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(XmlEscape, EscapesTheFiveCharactersOnce) { EXPECT_EQ(xml_escape(GetParam().input), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Table, XmlEscape,
                         ::testing::Values(EscapeCase{"&", "&amp;"}, EscapeCase{"<", "&lt;"}, EscapeCase{">", "&gt;"},
                                           EscapeCase{"\"", "&quot;"}, EscapeCase{"'", "&apos;"},
                                           EscapeCase{"&amp;", "&amp;amp;"},
                                           EscapeCase{"<b a='1'>&\"", "&lt;b a=&apos;1&apos;&gt;&amp;&quot;"},
                                           EscapeCase{"plain", "plain"}));

struct ToastCase {
  NotificationTexts texts;
  std::string xml;

  friend void PrintTo(const ToastCase& c, std::ostream* out) {
    *out << tavrin::testing::case_text(c.texts.title) << " / " << tavrin::testing::case_text(c.texts.body.value_or("-"))
         << " / " << tavrin::testing::case_text(c.texts.source.value_or("-"));
  }
};

class ToastTemplate : public ::testing::TestWithParam<ToastCase> {};

TEST_P(ToastTemplate, BuildsOneLine) { EXPECT_EQ(toast_xml(GetParam().texts), GetParam().xml); }

const std::string head = R"(<toast duration="short"><visual><binding template="ToastGeneric">)";
const std::string tail = "</binding></visual></toast>";

INSTANTIATE_TEST_SUITE_P(
    Table, ToastTemplate,
    ::testing::Values(
        ToastCase{{"Mod call", std::nullopt, std::nullopt}, head + "<text>Mod call</text>" + tail},
        ToastCase{{"Mod call", "From Bob & co", std::nullopt},
                  head + "<text>Mod call</text><text>From Bob &amp; co</text>" + tail},
        ToastCase{{"Ban", "<Player1>", "Server 'A'"},
                  head + "<text>Ban</text><text>&lt;Player1&gt;</text>" +
                      R"(<text placement="attribution">From Server &apos;A&apos;</text>)" + tail},
        ToastCase{{"Ban", std::nullopt, "S"}, head + R"(<text>Ban</text><text placement="attribution">From S</text>)" + tail}));

TEST(ToastTag, CountsUpFromZeroAcrossThreads) {
  EXPECT_EQ(next_toast_tag(), "n0");
  EXPECT_EQ(next_toast_tag(), "n1");
  std::vector<std::thread> threads;
  std::mutex mutex;
  std::set<std::string> tags;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 100; ++i) {
        auto tag = next_toast_tag();
        std::lock_guard lock(mutex);
        tags.insert(tag);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(tags.size(), 400u);
}

TEST(ToastAppId, DevelopmentFoldersAndUnknownPathsUsePowerShell) {
  EXPECT_EQ(toast_app_id(std::filesystem::path("/opt/tavrin/tavrin")), "app.tavrin.desk");
  EXPECT_EQ(toast_app_id(std::filesystem::path("/src/tavrin/target/release/tavrin")), powershell_app_id);
  EXPECT_EQ(toast_app_id(std::filesystem::path("/src/tavrin/target/debug/tavrin")), powershell_app_id);
  EXPECT_EQ(toast_app_id(std::filesystem::path("/src/target/other/tavrin")), "app.tavrin.desk");
  EXPECT_EQ(toast_app_id(std::nullopt), powershell_app_id);
}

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
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("\tWARN\tjix_lumiro_lib::notify\tdesktop notification failed: "
                                "org.freedesktop.DBus.Error.ServiceUnknown: no server"),
            std::string::npos);
}

}  // namespace
}  // namespace tavrin::notify
