/*
 * Checks the texts an AppError gives (log text, code, user message, kind text) row by row, then
 * to_page_error, which joins user message and code into the string a page receives and logs one
 * warning on the way. Every row of the table runs as its own parameterized test. The later tests
 * set up a LogCapture before calling to_page_error and read the warning back from it or from the
 * log ring, so the capture has to be in scope while the call runs.
 */
#include "error/app_error.h"

#include <gtest/gtest.h>

#include "log_sinks/log_ring.h"
#include "support/log_capture.h"

namespace tavrin {
namespace {

struct KindCase {
  AppError error;
  std::string log_text;
  std::string code;
  std::string user_message;
  std::string kind_text;

  // GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
  // failing row would be shown as raw bytes.
  friend void PrintTo(const KindCase& c, std::ostream* out) { *out << c.kind_text; }
};

class AppErrorFaces : public ::testing::TestWithParam<KindCase> {};

TEST_P(AppErrorFaces, LogTextCodeMessageAndKindText) {
  const auto& c = GetParam();
  EXPECT_EQ(c.error.log_text(), c.log_text);
  EXPECT_EQ(c.error.code(), c.code);
  EXPECT_EQ(c.error.user_message(), c.user_message);
  EXPECT_EQ(c.error.kind_text(), c.kind_text);
}

// Each of these two texts serves two kinds, so the user message alone doesn't identify a kind:
// no_display and empty_region differ for the reader of a page just in the code.
const std::string move_cursor = "Move your cursor onto a screen and try again.";
const std::string reader_broken = "The name reader isn't working. Reinstall Tavrin if this keeps happening.";

// The last two rows are edge cases. An empty payload leaves the log text ending in its colon and
// blank, and a payload with quotes and a line break stays raw in the log text but is escaped in
// the kind text.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, AppErrorFaces,
    ::testing::Values(
        KindCase{AppError::no_display(), "no display contains the cursor", "E_DISPLAY", move_cursor, "NoDisplay"},
        KindCase{AppError::empty_region(), "the capture region collapsed to nothing", "E_REGION", move_cursor,
                 "EmptyRegion"},
        KindCase{AppError::capture("BadMatch"), "screen capture failed: BadMatch", "E_CAPTURE",
                 "Your screen couldn't be read. Check screen recording access.", "Capture(\"BadMatch\")"},
        KindCase{AppError::recognition("shape"), "recognizer failed: shape", "E_RECOGNITION", reader_broken,
                 "Recognition(\"shape\")"},
        KindCase{AppError::no_username(), "No username found near the cursor", "E_NO_USERNAME",
                 "No username found near the cursor.", "NoUsername"},
        KindCase{AppError::model_missing("/m"), "model file missing: /m", "E_MODEL", reader_broken,
                 "ModelMissing(\"/m\")"},
        KindCase{AppError::update_rejected("bad key"), "update signature rejected: bad key", "E_UPDATE_SIGNATURE",
                 "This update can't install by itself. Download it from tavrin.app.", "UpdateRejected(\"bad key\")"},
        KindCase{AppError::runtime("x"), "x", "E_RUNTIME", "Something went wrong. Try again.", "Runtime(\"x\")"},
        KindCase{AppError::capture(""), "screen capture failed: ", "E_CAPTURE",
                 "Your screen couldn't be read. Check screen recording access.", "Capture(\"\")"},
        KindCase{AppError::runtime("say \"hi\"\n"), "say \"hi\"\n", "E_RUNTIME", "Something went wrong. Try again.",
                 "Runtime(\"say \\\"hi\\\"\\n\")"}));

TEST(AppErrorToPageError, RejectionTextIsUserMessageAndCode) {
  testing::LogCapture log;
  EXPECT_EQ(AppError::empty_region().to_page_error(), move_cursor + " (E_REGION)");
  EXPECT_EQ(AppError::no_display().to_page_error(), move_cursor + " (E_DISPLAY)");
  EXPECT_EQ(AppError::runtime("x").to_page_error(), "Something went wrong. Try again. (E_RUNTIME)");
}

TEST(AppErrorToPageError, WarnsWithLogTextAndQuotedCode) {
  // Entries left by earlier tests would spoil the count of one below.
  log_sinks::log_ring().clear();
  testing::LogCapture log;
  (void)AppError::runtime("x").to_page_error();
  auto entries = log_sinks::log_ring().snapshot();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, "WARN");
  EXPECT_EQ(entries[0].target, "jix_lumiro_lib::error");
  EXPECT_EQ(entries[0].message, "x code=\"E_RUNTIME\"");
}

TEST(AppErrorToPageError, PayloadLineBreakBecomesBlankInLogOnly) {
  testing::LogCapture log;
  // The payload reaches the log but not the returned text. There its line break turns into a
  // blank, which keeps the warning on one line.
  const auto rejection = AppError::capture("first\nsecond").to_page_error();
  EXPECT_EQ(rejection, "Your screen couldn't be read. Check screen recording access. (E_CAPTURE)");
  EXPECT_EQ(log.messages(), std::vector<std::string>{"screen capture failed: first second code=\"E_CAPTURE\""});
}

TEST(AppErrorToPageError, NoWarningWhenOnlyErrorsPassOrNoLogger) {
  {
    // The level lets errors through and holds back the warning. The inner block ends this capture,
    // so the last call runs without one and must still return the same text.
    testing::LogCapture log(diagnostics::Level::Error);
    EXPECT_EQ(AppError::runtime("x").to_page_error(), "Something went wrong. Try again. (E_RUNTIME)");
    EXPECT_TRUE(log.lines().empty());
  }
  EXPECT_EQ(AppError::runtime("x").to_page_error(), "Something went wrong. Try again. (E_RUNTIME)");
}

}  // namespace
}  // namespace tavrin
