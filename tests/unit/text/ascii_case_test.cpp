#include "text/ascii_case.h"

#include <gtest/gtest.h>

namespace tavrin::text {
namespace {

TEST(AsciiCase, OnlyAToZChange) {
  EXPECT_EQ(ascii_lower("RobloxPlayer_Beta-2.EXE"), "robloxplayer_beta-2.exe");
  EXPECT_EQ(ascii_lower("\xC3\x84@[`{"), "\xC3\x84@[`{");  // "Ä" and the bytes around A-Z stay
}

TEST(AsciiCase, EqualIgnoringCaseNeedsTheSameLength) {
  EXPECT_TRUE(equal_ignoring_ascii_case("Ctrl+Shift+X", "ctrl+shift+x"));
  EXPECT_FALSE(equal_ignoring_ascii_case("Ctrl+X", "ctrl+x+"));
  EXPECT_FALSE(equal_ignoring_ascii_case("\xC3\x84", "\xC3\xA4"));  // "Ä" and "ä" differ
  EXPECT_TRUE(equal_ignoring_ascii_case("", ""));
}

}  // namespace
}  // namespace tavrin::text
