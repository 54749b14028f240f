/*
 * Checks decoding, encoding, trimming and cutting of UTF-8 text, above all what happens to
 * malformed bytes. Decoding either skips them or turns them into the replacement character,
 * trimming keeps them, and taking characters passes over them.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

namespace tavrin::text {
namespace {

TEST(Utf8, AMalformedByteIsSkippedOrReadAsTheReplacementCharacter) {
  const std::string_view mixed = "a\xff\xc3\xa9\xe2\x82";  // a, a stray byte, é, a cut-off sequence
  EXPECT_EQ(utf8_decode(mixed, Malformed::Skip), U"a\u00e9");
  // Each malformed byte gets its own replacement: one for the stray 0xff and two for the cut-off
  // sequence of two bytes.
  EXPECT_EQ(utf8_decode(mixed, Malformed::Replace), U"a\ufffd\u00e9\ufffd\ufffd");
  std::string kept;
  // The callback also receives the source bytes of each character, malformed ones included, so
  // joining them restores the input exactly.
  for_each_scalar(mixed, Malformed::Replace, [&](char32_t, std::string_view bytes) { kept.append(bytes); });
  EXPECT_EQ(kept, mixed);
}

TEST(Utf8, EncodesCodePointsAndChecksWellFormedness) {
  EXPECT_EQ(utf8_encode(U"a\u00e9\u20ac\U0001F600"), "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
  // A lone surrogate has no UTF-8 form, so the replacement character U+FFFD is written in its
  // place.
  EXPECT_EQ(utf8_encode(std::u32string(1, char32_t{0xD800})), "\xef\xbf\xbd");
  EXPECT_TRUE(is_valid_utf8("a\xc3\xa9"));
  EXPECT_FALSE(is_valid_utf8("a\xc3"));
  EXPECT_FALSE(is_valid_utf8("\xed\xa0\x80"));  // a surrogate
}

TEST(Utf8, TrimmingKeepsAMalformedByteAndTakingSkipsIt) {
  // The no-break space, bytes c2 a0, counts as white space at the end, while the malformed byte
  // stops the trimming at the front.
  EXPECT_EQ(trim_white_space(" \xff x \xc2\xa0"), "\xff x");
  // The malformed byte does not use up the count of 1. The literal is split because "ab" would
  // otherwise be read as part of the hex escape.
  EXPECT_EQ(take_chars("\xff"
                       "ab",
                       1),
            "a");
}

TEST(Utf8, CuttingToBytesNeverSplitsACharacter) {
  // "aé€😀": 1, 2, 3 and 4 bytes.
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  // Indexed by the byte limit, from 0 to 11. Characters end at bytes 1, 3, 6 and 10, so a limit of
  // 5 falls back to 3 bytes, and 11 exceeds the length and returns the whole text.
  const std::vector<std::string> cuts = {"",
                                         "a",
                                         "a",
                                         "a\xC3\xA9",
                                         "a\xC3\xA9",
                                         "a\xC3\xA9",
                                         "a\xC3\xA9\xE2\x82\xAC",
                                         "a\xC3\xA9\xE2\x82\xAC",
                                         "a\xC3\xA9\xE2\x82\xAC",
                                         "a\xC3\xA9\xE2\x82\xAC",
                                         text,
                                         text};
  for (std::size_t max = 0; max < cuts.size(); ++max) {
    EXPECT_EQ(cut_to_bytes(text, max), cuts[max]) << max;
    EXPECT_TRUE(is_valid_utf8(cut_to_bytes(text, max))) << max;
  }
}

}  // namespace
}  // namespace tavrin::text
