/*
 * Checks how numbers and whole documents are written as JSON text. A float must come out with the
 * fewest digits that read back as the same float, whole values keep a ".0", and values that aren't
 * finite become null. float_value is tested through compact_text, shortest_float_number through
 * the JSON library's own dump. The remaining tests cover plain doubles, the two layouts and text
 * that can't be written.
 */
#include "json/float_number.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "json/json_text.h"

namespace tavrin::json {
namespace {

float read_back(const std::string& text) {
  float value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it can't use, so reaching the end proves that the
  // whole text was a number.
  EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
  return value;
}

// 0.82f really holds about 0.81999999; written as a double it would show those extra digits
// instead of "0.82".
TEST(FloatNumber, ScoresAreWrittenInTheirShortestForm) {
  struct Case {
    float value;
    const char* text;
  };
  for (const auto& c :
       {Case{0.82f, "0.82"}, Case{1.0f, "1.0"}, Case{0.0f, "0.0"}, Case{-0.5f, "-0.5"}, Case{1e-5f, "1e-05"},
        Case{123456792.0f, "123456792.0"}, Case{0.1f, "0.1"}, Case{-0.22907719f, "-0.22907719"}}) {
    EXPECT_EQ(compact_text(float_value(c.value)).value(), c.text);
  }
}

TEST(FloatNumber, NotFiniteIsWrittenAsNull) {
  for (float v : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_EQ(compact_text(float_value(v)).value(), "null");
  }
}

// Every float written reads back as the same float, and never with more digits than
// the shortest form needs.
TEST(FloatNumber, RandomFloatsRoundTripWithTheShortestDigits) {
  // The fixed seed repeats the same sequence in every run, so a failure can be reproduced.
  std::mt19937 random(7);
  for (int i = 0; i < 200000; ++i) {
    const std::uint32_t bits = random();
    float value;
    // Copies random bits into the float, which reaches tiny, huge and negative values alike.
    // Infinities and NaN turn up too and are passed over, since they have no digits to compare.
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    const auto text = compact_text(float_value(value)).value();
    EXPECT_EQ(read_back(text), value) << text;
    char shortest[32];
    const auto end = std::to_chars(shortest, shortest + sizeof shortest, value).ptr;
    const std::string expected(shortest, end);
    // to_chars writes a whole value such as 2 without a fraction, so the added ".0" is the one
    // difference allowed.
    EXPECT_TRUE(text == expected || text == expected + ".0") << text << " vs " << expected;
  }
}

TEST(JsonText, DoublesThatAreNotFloatsKeepTheirOwnShortestForm) {
  EXPECT_EQ(compact_text(nlohmann::ordered_json(0.1)).value(), "0.1");
  // 1e300 is far beyond the range of a float, so a detour through float would lose it.
  EXPECT_EQ(compact_text(nlohmann::ordered_json(1e300)).value(), "1e+300");
}

TEST(JsonText, PrettyAndCompactLayouts) {
  auto value = nlohmann::ordered_json::parse(R"({"b":[1,{"x":null}],"a":{},"c":[],"d":"é\n\"q\""})");
  // Insertion order is kept, not sorted.
  EXPECT_EQ(pretty_text(value).value(),
            "{\n  \"b\": [\n    1,\n    {\n      \"x\": null\n    }\n  ],\n  \"a\": {},\n  \"c\": [],\n"
            "  \"d\": \"é\\n\\\"q\\\"\"\n}");
  EXPECT_EQ(compact_text(value).value(), R"({"b":[1,{"x":null}],"a":{},"c":[],"d":"é\n\"q\""})");
}

TEST(JsonText, InvalidUtf8FailsInsteadOfThrowing) {
  // The byte 0xff can't occur in UTF-8. The JSON library throws on it by default, and compact_text
  // has to turn that into an error result.
  auto written = compact_text(nlohmann::ordered_json(std::string("\xff")));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind(), ErrorKind::Runtime);
}

TEST(ShortestFloatNumber, DumpsInTheFloatsShortestFormAndWholeValuesStayFloats) {
  // dump knows just doubles, so the number must hold the double closest to 0.82 and not the
  // widened float.
  EXPECT_EQ(shortest_float_number(0.82f).dump(), "0.82");
  EXPECT_EQ(shortest_float_number(1e-05f).dump(), "1e-05");
  EXPECT_EQ(shortest_float_number(2.0f).dump(), "2.0");
  // Written as "123456790000" but the float holds 123456790528.
  EXPECT_EQ(shortest_float_number(123456790528.0f).dump(), "123456790528.0");
  EXPECT_TRUE(shortest_float_number(std::numeric_limits<float>::infinity()).is_null());
  EXPECT_TRUE(shortest_float_number(std::numeric_limits<float>::quiet_NaN()).is_null());
}

}  // namespace
}  // namespace tavrin::json
