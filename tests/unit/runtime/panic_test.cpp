/*
 * Checks what is logged when a body run under run_guarded throws, and how the message text is put
 * together. The log capture is set up before the guarded body runs so that the line lands in it. A
 * panic reports the place that raised it, whereas an ordinary exception carries no place and is
 * reported where it was caught.
 */
#include "runtime/panic.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/log_capture.h"

namespace tavrin::runtime {
namespace {

TEST(Panic, AnEscapingPanicIsOneErrorLineWithWhereItWasRaised) {
  testing::LogCapture capture;
  int line = 0;
  bool completed = run_guarded([&] {
    // Yields the line of the panic call just below, so these two statements must stay on adjacent
    // lines.
    line = __LINE__ + 1;
    panic("the roster went missing");
  });
  EXPECT_FALSE(completed);
  auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(
                "\tERROR\tlumiro::panic\tpanicked at tests/unit/runtime/panic_test.cpp:" + std::to_string(line) + ":"),
            std::string::npos)
      << lines[0];
  // The line feed before the text becomes a blank in the finished line.
  EXPECT_NE(lines[0].find(": the roster went missing"), std::string::npos) << lines[0];
}

TEST(Panic, AForeignExceptionReportsWhereItWasCaught) {
  testing::LogCapture capture;
  run_guarded([] { throw std::runtime_error("disk full"); });
  auto messages = capture.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].starts_with("panicked at tests/unit/runtime/panic_test.cpp:")) << messages[0];
  EXPECT_TRUE(messages[0].ends_with(":  disk full") || messages[0].ends_with(": disk full")) << messages[0];
}

TEST(Panic, AThrownValueThatIsNotAnExceptionHasNoText) {
  testing::LogCapture capture;
  run_guarded([] { throw 42; });
  auto messages = capture.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].find("panicked at tests/unit/runtime/panic_test.cpp:"), 0u);
  // A colon followed by a blank would appear only in front of a text. The file, line and column
  // are joined by bare colons, so finding none shows that the thrown 42 added nothing.
  EXPECT_EQ(messages[0].find(": "), std::string::npos) << messages[0];
}

TEST(Panic, ABodyThatReturnsLogsNothing) {
  testing::LogCapture capture;
  EXPECT_TRUE(run_guarded([] {}));
  EXPECT_TRUE(capture.lines().empty());
}

TEST(Panic, MessageFormat) {
  // The expected strings are built from this location's own line and column, so the test keeps
  // passing when code above it moves.
  auto where = SourceLocation::current();
  std::string message = panic_message(where, "boom");
  EXPECT_EQ(message, "panicked at tests/unit/runtime/panic_test.cpp:" + std::to_string(where.line) + ":" +
                         std::to_string(where.column) + ":\nboom");
  EXPECT_EQ(panic_message(where, ""), "panicked at tests/unit/runtime/panic_test.cpp:" + std::to_string(where.line) +
                                          ":" + std::to_string(where.column));
}

}  // namespace
}  // namespace tavrin::runtime
