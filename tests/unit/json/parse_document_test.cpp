/*
 * Feeds literal JSON texts to parse_document and checks the tree it returns, the positions it
 * records and the wording of its refusals. A table of bad texts requires each refusal to name both
 * the problem and the place. A second table runs the readers for settings, keybinds, history and
 * look-up replies over a valid text, then over the same text with a NUL added, so that they keep
 * the parser's rule that only white space may follow the value.
 */
#include "json/parse_document.h"

#include <gtest/gtest.h>

#include <functional>

#include "config/keybinds_json.h"
#include "config/settings_json.h"
#include "detect/lookup_replies.h"
#include "history/history_json.h"
#include "json/json_text.h"
#include "support/case_text.h"

namespace tavrin::json {
namespace {

TEST(ParseDocument, KeepsMembersInOrderWithTheirPositions) {
  auto doc = parse_document("{\n  \"b\": 1,\n  \"a\": [true, \"x\"],\n  \"b\": -2.5\n}");
  ASSERT_TRUE(doc) << doc.error().log_text();
  ASSERT_EQ(doc->members.size(), 3u);
  EXPECT_EQ(doc->members[0].key, "b");
  EXPECT_EQ(doc->members[0].key_end, (TextPosition{2, 5}));
  EXPECT_EQ(doc->members[0].value.end, (TextPosition{2, 8}));  // the number, not the comma after it
  EXPECT_EQ(doc->members[1].value.kind, Node::Kind::Array);
  EXPECT_EQ(doc->members[1].value.items[1].text, "x");
  EXPECT_EQ(doc->members[2].key, "b");  // duplicates are the reader's to refuse
  EXPECT_EQ(doc->members[2].value.kind, Node::Kind::Float);
  EXPECT_EQ(doc->end, (TextPosition{5, 1}));
}

TEST(ParseDocument, NumberKinds) {
  // 18446744073709551615 is the largest 64-bit unsigned value, so the next integer up becomes a
  // Float instead of wrapping or failing. -0 counts as Unsigned, while -3 is read from the signed
  // field.
  auto doc = parse_document("[0, -0, 18446744073709551615, 18446744073709551616, -3, 1.5]");
  ASSERT_TRUE(doc);
  const auto& items = doc->items;
  EXPECT_EQ(items[0].kind, Node::Kind::Unsigned);
  EXPECT_EQ(items[1].kind, Node::Kind::Unsigned);
  EXPECT_EQ(items[2].unsigned_integer, 18446744073709551615u);
  EXPECT_EQ(items[3].kind, Node::Kind::Float);
  EXPECT_EQ(items[4].integer, -3);
  EXPECT_EQ(items[5].floating, 1.5);
}

struct BadText {
  std::string text;
  std::string error_part;
  // GoogleTest prints this for a failing case; the text goes through case_text because some cases
  // hold a NUL or a byte that is not UTF-8.
  friend std::ostream& operator<<(std::ostream& out, const BadText& c) {
    return out << c.error_part << " from " << tavrin::testing::case_text(c.text);
  }
};

class ParseDocumentRefuses : public ::testing::TestWithParam<BadText> {};

TEST_P(ParseDocumentRefuses, WithALineAndColumn) {
  auto doc = parse_document(GetParam().text);
  ASSERT_FALSE(doc);
  EXPECT_EQ(doc.error().kind(), ErrorKind::Runtime);
  EXPECT_NE(doc.error().payload().find(GetParam().error_part), std::string::npos) << doc.error().payload();
  EXPECT_NE(doc.error().payload().find("line "), std::string::npos) << doc.error().payload();
  // The prefix that nlohmann/json puts on its exception messages must not show through in the
  // payload.
  EXPECT_EQ(doc.error().payload().find("[json.exception"), std::string::npos) << doc.error().payload();
}

// Texts with a NUL pass their length, since a std::string made from a bare literal would end
// there. In the "entries" case the object fills columns 1 to 15 and a space column 16, so the NUL
// is reported at column 17.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseDocumentRefuses,
    ::testing::Values(BadText{"", "line 1, column 1"}, BadText{"{} {}", "expected end of input"},
                      BadText{"{\"a\":1}\nx", "line 2, column 1"}, BadText{"{\"a\":", "unexpected end of input"},
                      BadText{"[1,]", "line 1, column 4"}, BadText{"\"\xff\"", "UTF-8"},
                      BadText{"1e400", "number overflow"}, BadText{std::string(129, '['), "nesting deeper than 128"},
                      BadText{"{\"a\":1,}", "object key"},
                      BadText{std::string("{}\0garbage", 10), "trailing characters at line 1, column 3"},
                      BadText{std::string("{\"entries\": []} \0 trailing garbage", 34),
                              "trailing characters at line 1, column 17"},
                      BadText{std::string("[1]\n\0", 5), "trailing characters at line 2, column 1"},
                      BadText{std::string("\0{}", 3), "line 1, column 1"}));

TEST(ParseDocument, AcceptsTrailingWhiteSpaceAndTheDeepestAllowedNesting) {
  EXPECT_TRUE(parse_document("{} \n\t "));
  EXPECT_TRUE(parse_document(std::string(128, '[') + std::string(128, ']')));
}

TEST(ParseDocument, AByteOrderMarkBeforeTheValueIsSkipped) {
  auto doc = parse_document("\xEF\xBB\xBF{\"a\": 1}");
  ASSERT_TRUE(doc) << doc.error().log_text();
  EXPECT_EQ(doc->members.at(0).key, "a");
  // After the value the same three bytes are refused; the mark is skipped only at the start.
  EXPECT_FALSE(parse_document("{\"a\": 1}\xEF\xBB\xBF"));
}

// Every reader built on the document: the stored files and the look-up replies alike.
struct Reader {
  std::string name;
  std::function<bool(std::string_view)> accepts;
  std::string valid;
  friend std::ostream& operator<<(std::ostream& out, const Reader& r) { return out << r.name; }
};

class ReaderWithANul : public ::testing::TestWithParam<Reader> {};

TEST_P(ReaderWithANul, RefusesWhatFollowsTheValue) {
  // The bare text must be accepted first, so that the refusals below can only come from what is
  // appended.
  ASSERT_TRUE(GetParam().accepts(GetParam().valid));
  EXPECT_FALSE(GetParam().accepts(GetParam().valid + std::string("\0", 1)));
  EXPECT_FALSE(GetParam().accepts(GetParam().valid + std::string(" \0 trailing garbage", 19)));
}

// Settings and keybinds are written out from the defaults, so their valid texts follow the current
// format. The names become test names and so must be unique.
INSTANTIATE_TEST_SUITE_P(
    Readers, ReaderWithANul,
    ::testing::Values(
        Reader{"Settings", [](std::string_view t) { return read_settings(t).has_value(); },
               json::compact_text(settings_to_json(default_settings())).value()},
        Reader{"Keybinds", [](std::string_view t) { return read_keybinds(t).has_value(); },
               json::compact_text(keybinds_to_json(default_keybinds())).value()},
        Reader{"History", [](std::string_view t) { return read_history_archive(t).has_value(); }, R"({"entries": []})"},
        Reader{"ProfileReply", [](std::string_view t) { return detect::read_user_profile(t).has_value(); },
               R"({"created":null,"isBanned":false})"},
        Reader{"ThumbnailsReply", [](std::string_view t) { return detect::read_thumbnails(t).has_value(); },
               R"({"data":[]})"}),
    [](const auto& info) { return info.param.name; });

TEST(ParseDocument, ACallerMayAllowLessNesting) {
  EXPECT_TRUE(parse_document("[[]]", 2));
  // The third bracket is the first to go past two levels, hence column 3.
  auto deeper = parse_document("[[[]]]", 2);
  ASSERT_FALSE(deeper);
  EXPECT_EQ(deeper.error().payload(), "nesting deeper than 2 levels at line 1, column 3");
}

}  // namespace
}  // namespace tavrin::json
