/*
 * Checks how log lines and fields are written, which levels pass the filter, and the clock.
 */
#include "diagnostics/log.h"

#include <gtest/gtest.h>

#include "support/log_capture.h"

namespace tavrin::diagnostics {
namespace {

// Each tab or line break in the message becomes one space, so a record stays on one line and
// splits into four fields.
TEST(LogLine, FourTabSeparatedFieldsWithControlsBlanked) {
  EXPECT_EQ(format_log_line(1700000000123, Level::Info, "notice", "one\ttwo\nthree\rfour"),
            "1700000000123\tINFO\tnotice\tone two three four");
}

TEST(LogLine, LevelNames) {
  EXPECT_EQ(level_name(Level::Error), "ERROR");
  EXPECT_EQ(level_name(Level::Warn), "WARN");
  EXPECT_EQ(level_name(Level::Info), "INFO");
  EXPECT_EQ(level_name(Level::Debug), "DEBUG");
  EXPECT_EQ(level_name(Level::Trace), "TRACE");
}

TEST(LogFields, RenderedInOrderQuotedOrPlain) {
  // Display and number fields are written bare; a text field is quoted, with a backslash before
  // inner quotes and backslashes.
  EXPECT_EQ(render_message("Tavrin starting", {display_field("version", "1.0.2")}), "Tavrin starting version=1.0.2");
  EXPECT_EQ(render_message("started", {number_field("ticket", 7u), number_field("x", -3), number_field("ok", true),
                                       text_field("code", "a\"b\\c")}),
            "started ticket=7 x=-3 ok=true code=\"a\\\"b\\\\c\"");
}

TEST(LogFilter, InfoFilterDropsDebugBeforeFormatting) {
  testing::LogCapture log(Level::Info);
  debug("t", "hidden");
  info("t", "shown");
  warn("t", "also shown");
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"shown", "also shown"}));
  EXPECT_FALSE(enabled(Level::Debug));
  EXPECT_TRUE(enabled(Level::Warn));
}

TEST(LogFilter, NothingIsLoggedWithoutALogger) {
  // Removes a logger left by an earlier test, so the result doesn't depend on test order.
  uninstall_logger();
  EXPECT_FALSE(enabled(Level::Error));
  error("t", "nowhere");  // must not crash
}

// The bound is the start of 2020 in milliseconds; a clock counting seconds would fall far below
// it.
TEST(LogClock, NowIsAfter2020) { EXPECT_GT(now_unix_ms(), 1577836800000ull); }

}  // namespace
}  // namespace tavrin::diagnostics
