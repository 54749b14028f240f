/*
 * Pins down how the window in front is sorted into Game, Own, Other or Undetermined.
 * classify_foreground decides from a window's id, path and name, the program's own id and whether
 * the main window has the focus. foreground_probe first gets the window from a
 * ForegroundWindowQuery, then asks for the focus through a callback when the window is its own.
 * Two small query types play the platform here: one fails, the other returns a window set by the
 * test.
 */
#include "focus/foreground_class.h"

#include <gtest/gtest.h>

namespace tavrin::focus {
namespace {

TEST(ForegroundClassification, GameOwnAndOther) {
  constexpr std::uint32_t own = 4242;
  // Rows with 77 don't match own, so path and name decide; either can be enough, as with the
  // launcher named "Roblox Player". "Soberly" shows that a matching beginning is not enough for
  // that client. In the rows with own, the focus flag picks Other over Own.
  struct Case {
    const char* what;
    platform::ForegroundWindow window;
    bool main_focused;
    platform::ForegroundClass expected;
  } cases[] = {
      {"game client through a compatibility layer",
       {77, "C:\\Program Files\\Roblox\\RobloxPlayerBeta.exe", "robloxplayerbeta.exe"},
       false,
       platform::ForegroundClass::Game},
      {"native path", {77, "/opt/roblox/RobloxPlayerBeta", "RobloxPlayerBeta"}, false, platform::ForegroundClass::Game},
      {"studio", {77, "C:\\Roblox\\RobloxStudioBeta.exe", "Roblox Studio"}, false, platform::ForegroundClass::Other},
      {"name only", {77, "/usr/bin/launcher", "Roblox Player"}, false, platform::ForegroundClass::Game},
      {"name with studio", {77, "/usr/bin/launcher", "roblox studio"}, false, platform::ForegroundClass::Other},
      {"a browser", {77, "/usr/lib/firefox/firefox", "Navigator"}, false, platform::ForegroundClass::Other},
      {"the client in its flatpak", {77, "/app/bin/sober", "sober"}, false, platform::ForegroundClass::Game},
      {"the flatpak's application id",
       {77, "/usr/bin/bwrap", "org.vinegarhq.Sober"},
       false,
       platform::ForegroundClass::Game},
      {"a name that only begins like it", {77, "/usr/bin/soberly", "Soberly"}, false, platform::ForegroundClass::Other},
      {"own overlay or panel", {own, "/usr/bin/tavrin", "tavrin"}, false, platform::ForegroundClass::Own},
      {"own main window in front", {own, "/usr/bin/tavrin", "tavrin"}, true, platform::ForegroundClass::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(classify_foreground(c.window, own, c.main_focused), c.expected) << c.what;
  // Both kinds of slash end the folder part, and just the last extension goes: "b.c.exe" gives
  // "b.c". A leading dot belongs to the name and doesn't start an extension.
  EXPECT_EQ(file_stem("C:\\a\\b.c.exe"), "b.c");
  EXPECT_EQ(file_stem("/usr/bin/.hidden"), ".hidden");
}

struct FailingQuery final : platform::ForegroundWindowQuery {
  Result<platform::ForegroundWindow> foreground() override { return fail(AppError::runtime("no window in front")); }
};

// The query's error is not passed on; the caller gets a class of its own for it.
TEST(ForegroundProbe, AFailedQueryIsUndetermined) {
  FailingQuery query;
  EXPECT_EQ(foreground_probe(query, 1, [] { return false; }), platform::ForegroundClass::Undetermined);
}

struct FixedQuery final : platform::ForegroundWindowQuery {
  platform::ForegroundWindow window;
  Result<platform::ForegroundWindow> foreground() override { return window; }
};

TEST(ForegroundProbe, AsksWhetherTheMainWindowHasTheFocusOnlyForItsOwnWindows) {
  constexpr std::uint32_t own = 4242;
  struct Case {
    const char* what;
    platform::ForegroundWindow window;
    bool main_focused;
    platform::ForegroundClass expected;
    int questions;
  } cases[] = {
      {"the game", {77, "/opt/roblox/RobloxPlayerBeta", "RobloxPlayerBeta"}, true, platform::ForegroundClass::Game, 0},
      {"a browser", {77, "/usr/lib/firefox/firefox", "Navigator"}, true, platform::ForegroundClass::Other, 0},
      {"own overlay or panel", {own, "/usr/bin/tavrin", "tavrin"}, false, platform::ForegroundClass::Own, 1},
      {"own main window", {own, "/usr/bin/tavrin", "tavrin"}, true, platform::ForegroundClass::Other, 1},
  };
  for (const auto& c : cases) {
    // Query and counter are new for each row, so questions holds the callback calls of one probe:
    // 0 for foreign windows even with main_focused true, 1 for own ones.
    FixedQuery query;
    query.window = c.window;
    int questions = 0;
    const platform::ForegroundClass found = foreground_probe(query, own, [&] {
      ++questions;
      return c.main_focused;
    });
    EXPECT_EQ(found, c.expected) << c.what;
    EXPECT_EQ(questions, c.questions) << c.what;
  }
}

}  // namespace
}  // namespace tavrin::focus
