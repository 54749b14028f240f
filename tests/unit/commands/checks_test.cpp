/*
 * Checks the small validators that run on values from a page: ids, shortcut texts and sizes. Each
 * gives a result whose error is one fixed runtime text, whatever the reason for the refusal. For
 * ids the test also checks that the page gets the general message with its code instead of that
 * text.
 */
#include "commands/checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavrin::commands {
namespace {

// An id has 1 to 64 bytes, all of them ASCII letters, digits, "_" or "-".
TEST(CheckId, AcceptsAndRefuses) {
  struct Case {
    std::string id;
    bool valid;
  };
  // The last case passes the length 3 explicitly, because a string built from the bare literal
  // would stop at the zero byte and become the valid id "kb".
  const Case cases[] = {
      {"kb_1", true},
      {"capture-default", true},
      {std::string(64, 'a'), true},
      {"A-z_09", true},
      {"", false},
      {"kb 1", false},
      {"kb.1", false},
      {std::string(65, 'a'), false},
      {"kb\n1", false},
      {"k\xc3\xa9", false},
      {std::string("kb\0", 3), false},
  };
  for (const auto& c : cases) {
    auto checked = check_id(c.id);
    EXPECT_EQ(checked.has_value(), c.valid) << c.id;
    if (!checked) {
      EXPECT_EQ(checked.error(), AppError::runtime("that id is not valid"));
      EXPECT_EQ(AppError(checked.error()).to_page_error(), "Something went wrong. Try again. (E_RUNTIME)");
    }
  }
}

// A combination is any number of modifiers followed by exactly one key, joined by "+" without
// blanks. Case does not matter, and a key alone, such as "F9", is enough.
TEST(ParseCombo, LengthBytesAndSyntax) {
  struct Case {
    std::string combo;
    bool valid;
  };
  const Case cases[] = {
      {"CommandOrControl+Shift+X", true},
      {"Ctrl+Alt+F24", true},
      {"F9", true},
      {"Escape", true},
      {"commandorcontrol+shift+c", true},
      {"Super+Space", true},
      {"CmdOrCtrl+Up", true},
      {"Ctrl + X", false},    // blanks
      {"Ctrl++X", false},     // empty word
      {"Ctrl+X+", false},     // trailing "+"
      {"Ctrl+Shift", false},  // no key
      {"X+Ctrl", false},      // key not last
      {"Ctrl+Hyper", false},  // unknown word
      {"F25", false},
      {"Ctrl+\xc3\x9c", false},  // a letter outside ASCII
      {"", false},
      {"Ctrl+\tX", false},
  };
  for (const auto& c : cases) {
    auto parsed = parse_combo(c.combo);
    EXPECT_EQ(parsed.has_value(), c.valid) << c.combo;
    if (!parsed) {
      EXPECT_EQ(parsed.error(), AppError::runtime("that shortcut is not valid")) << c.combo;
    }
  }
}

TEST(ParseCombo, SixtyFourBytesPassSixtyFiveFail) {
  std::string prefix;
  // Nine times the 6 bytes of "Shift+" make 54, and "Ctrl+Alt+" adds 9. With "X" the text is 64
  // bytes long, with "F1" it is 65, so only the length separates the two results.
  for (int i = 0; i < 9; ++i) prefix += "Shift+";
  prefix += "Ctrl+Alt+";  // 63 bytes of repeated modifiers, which the syntax allows
  ASSERT_EQ(prefix.size(), 63u);
  EXPECT_TRUE(parse_combo(prefix + "X"));
  auto too_long = parse_combo(prefix + "F1");  // well formed, but 65 bytes
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.error(), AppError::runtime("that shortcut is not valid"));
}

// Here "Ctrl" and "CommandOrControl" give the same modifier, and the letter is stored in upper
// case. Equal shortcuts therefore compare equal however they were written.
TEST(ParseCombo, SameHotKeyFromDifferentSpellings) {
  auto a = parse_combo("Ctrl+Shift+X");
  auto b = parse_combo("CommandOrControl+Shift+x");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  EXPECT_TRUE(a->has(platform::Modifier::Control));
  EXPECT_TRUE(a->has(platform::Modifier::Shift));
  EXPECT_EQ(a->key, "X");
}

TEST(ParseCombo, EveryKeyTheRecorderProduces) {
  std::vector<std::string> keys = {"Space",  "Up",    "Down", "Left",      "Right",
                                   "Escape", "Enter", "Tab",  "Backspace", "Delete"};
  for (char c = 'A'; c <= 'Z'; ++c) keys.emplace_back(1, c);
  for (char c = '0'; c <= '9'; ++c) keys.emplace_back(1, c);
  for (int f = 1; f <= 24; ++f) keys.push_back("F" + std::to_string(f));
  for (const auto& key : keys) EXPECT_TRUE(parse_combo("CommandOrControl+Alt+Shift+" + key)) << key;
}

// Only finiteness is checked: -3.5 passes, so callers that need a positive or bounded size must
// limit it themselves.
TEST(CheckSize, OnlyFiniteNumbers) {
  EXPECT_TRUE(check_size(200));
  EXPECT_TRUE(check_size(-3.5));
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
    auto checked = check_size(bad);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error(), AppError::runtime("that size is not a number"));
  }
}

}  // namespace
}  // namespace tavrin::commands
