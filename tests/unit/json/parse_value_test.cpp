/*
 * Checks that parse_value stops at the nesting limit while still reading, and that a syntax error
 * says where it happened.
 */
#include "json/parse_value.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrin::json {
namespace {

std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// An enclosing object uses up a level itself: with max_nesting_depth - 1 arrays inside it the text
// still parses, with one more it is refused.
TEST(ParseValue, NestingIsBoundedWhileParsing) {
  // (text, whether it parses)
  const std::pair<std::string, bool> cases[] = {
      {nested_arrays(max_nesting_depth), true},
      {nested_arrays(max_nesting_depth + 1), false},
      {"{\"args\":" + nested_arrays(max_nesting_depth - 1) + ",\"cmd\":\"x\"}", true},
      {"{\"cmd\":\"x\",\"args\":" + nested_arrays(max_nesting_depth) + "}", false},
      // Deep enough that copying or writing it would overflow the stack.
      {"{\"args\":{\"settings\":" + nested_arrays(70'000) + "}}", false},
  };
  for (const auto& [text, parses] : cases) {
    SCOPED_TRACE(text.substr(0, 40) + " (" + std::to_string(text.size()) + " bytes)");
    auto value = parse_value(text);
    EXPECT_EQ(bool(value), parses);
    if (value) {
      // The value must be written back byte for byte, so accepted texts in the table have to be
      // free of white space.
      EXPECT_EQ(value->dump(), text);
    } else {
      EXPECT_EQ(value.error().payload(), "nesting deeper than 128 levels");
    }
  }
}

TEST(ParseValue, SyntaxErrorsSayWhere) {
  // The text is 7 characters long, so column 8 is just past its end, where the value is missing.
  auto value = parse_value("{\"cmd\":");
  ASSERT_FALSE(value);
  EXPECT_TRUE(value.error().payload().starts_with("parse error at line 1, column 8")) << value.error().payload();
  EXPECT_FALSE(parse_value("\"\xff\""));
  EXPECT_EQ(parse_value("[1, {\"a\": null}]")->dump(), "[1,{\"a\":null}]");
}

}  // namespace
}  // namespace tavrin::json
