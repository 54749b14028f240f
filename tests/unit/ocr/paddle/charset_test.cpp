/*
 * Checks how a dictionary text becomes the list of recognition classes and which of them are
 * allowed, and how floats are rounded to integers without overflow.
 */
#include "ocr/paddle/charset.h"

#include <gtest/gtest.h>

#include "ocr/paddle/engine_config.h"
#include "ocr/paddle/rounding.h"

namespace tavrin::paddle {
namespace {

// A newline ends a line, so a final one adds no empty line. A carriage return is dropped only
// directly before a newline; elsewhere it stays part of the text.
TEST(Charset, SplitLines) {
  struct Case {
    std::string_view text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a\r\nb\n", {"a", "b"}}, {"a\n\nb", {"a", "", "b"}}, {"a", {"a"}},     {"", {}}, {"\n", {""}},
      {"a\rb\n", {"a\rb"}},     {" a \n", {" a "}},         {"a\r", {"a\r"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_lines(c.text), c.lines) << c.text;
}

TEST(Charset, ClassesAndMask) {
  const auto charset = build_charset("a\r\nb\n");
  EXPECT_EQ(charset, (std::vector<std::string>{"", "a", "b", " "}));
  // Class 0 is empty and allowed, but an empty class from a blank line further down is not, so the
  // mask goes by position as well as by text. The space added at the end is not allowed either.
  EXPECT_EQ(allowed_class_mask(charset, allowed_chars), (std::vector<bool>{true, true, true, false}));

  const auto with_gap = build_charset("a\n\nb");
  EXPECT_EQ(with_gap, (std::vector<std::string>{"", "a", "", "b", " "}));
  EXPECT_EQ(allowed_class_mask(with_gap, allowed_chars), (std::vector<bool>{true, true, false, true, false}));

  const auto odd = build_charset("ab\n\xc3\xa9\n-\n_\n@\nZ\n9");
  EXPECT_EQ(allowed_class_mask(odd, allowed_chars),
            (std::vector<bool>{true, false, false, false, true, true, true, true, false}));
  EXPECT_EQ(allowed_chars.size(), 64u);
}

// Converting NaN or an out-of-range float to an integer is undefined in C++, so these inputs must
// be handled before the cast.
TEST(Rounding, HalfAwayFromZeroSaturatingNanToZero) {
  EXPECT_EQ(round_to_u32(2.5f), 3u);
  EXPECT_EQ(round_to_u32(2.4999f), 2u);
  EXPECT_EQ(round_to_u32(-3.0f), 0u);
  EXPECT_EQ(round_to_u32(std::nanf("")), 0u);
  EXPECT_EQ(round_to_u32(1e20f), 4294967295u);
  EXPECT_EQ(round_to_i32(-2.5f), -3);
  EXPECT_EQ(round_to_i32(-1e20f), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(round_to_i32(1e20f), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(round_to_i32(std::numeric_limits<float>::infinity()), std::numeric_limits<std::int32_t>::max());
}

}  // namespace
}  // namespace tavrin::paddle
