/*
 * Feeds hand-written JSON bodies to the three reply readers and checks that each gives either the
 * expected values or an error. The user reader also takes the names that were asked for, and a
 * reply with an entry whose name is not among them is refused whole. Plain tests cover defaults
 * and ignored keys, while tables drive the field bounds, the malformed bodies and the name
 * matching. The bounds table goes through a helper that splices one value into an otherwise
 * ordinary body, so a refusal can be put down to that value. The tests share no state and do not
 * depend on their order.
 */
#include "detect/lookup_replies.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavrin::detect {
namespace {

TEST(ResolvedUsersReply, ReadsFieldsDefaultsAndIgnoresUnknownKeys) {
  // The last argument is the list of names asked for. "Robin" and "Max" are accepted because
  // "robin" and "max" are in it, the comparison ignoring ASCII case; without them the reply would
  // be refused before any field could be checked.
  auto users = read_resolved_users(
      R"({"data":[{"requestedUsername":"r0bin","hasVerifiedBadge":true,"id":42,"name":"Robin","displayName":"Rob","extra":[1,{"x":2}]},)"
      R"({"id":9007199254740991,"name":"Max","displayName":null}]," previousPageCursor":null})",
      {"r0bin", "robin", "max"});
  // The streamed text is evaluated only when the assertion fails, so error() is not called on a
  // reply that was read. The assertion also ends the test before the list is dereferenced.
  ASSERT_TRUE(users) << users.error().text;
  ASSERT_EQ(users->size(), 2u);
  EXPECT_EQ((*users)[0], (ResolvedUser{42, "Robin", "Rob", true, "r0bin"}));
  // The second entry leaves out the badge and the requested name and has a null display name: a
  // missing badge reads as false, the other two as no value. The id is 2^53 - 1, the largest the
  // reader accepts.
  EXPECT_EQ((*users)[1], (ResolvedUser{9007199254740991ull, "Max", std::nullopt, false, std::nullopt}));
}

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// A value of one field against its bound: what the platform could write is read, what it
// never writes makes the reply undecodable (a host that sends it is not believed at all).
struct FieldCase {
  // Becomes part of the GoogleTest test name, so it must be unique within the table and hold only
  // letters, digits and underscores.
  const char* name;
  // "user", "profile" or "thumbnail": which reply the field is in.
  std::string reply;
  // Must match a key that reply_reads passes to its member helper. With any other spelling the
  // ordinary value stays in the body, and the row no longer tests its own value.
  std::string field;
  // The field's JSON value.
  std::string value;
  bool read;
  // GoogleTest finds this by argument-dependent lookup and shows a failing row by its name instead
  // of dumping the bytes of the struct.
  friend void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.name; }
};

// The reply with the field's value in place of its ordinary one.
bool reply_reads(const FieldCase& c) {
  // Both values are raw JSON, so strings must bring their own quotes. For the field "id" with the
  // value 9007199254740992, member("id", "42") gives "id":9007199254740992, while the other keys
  // keep their ordinary values.
  auto member = [&](const std::string& key, const std::string& ordinary) {
    return "\"" + key + "\":" + (key == c.field ? c.value : ordinary);
  };
  if (c.reply == "user") {
    // The fixed name "Abc" matches the asked "abc", so the name check cannot be what refuses the
    // reply.
    const std::string user = "{" + member("id", "42") + ",\"name\":\"Abc\"," + member("displayName", "null") + "," +
                             member("requestedUsername", "null") + "}";
    return read_resolved_users(R"({"data":[)" + user + "]}", {"abc"}).has_value();
  }
  if (c.reply == "profile") return read_user_profile("{" + member("created", "null") + "}").has_value();
  // Any reply kind other than "user" and "profile" ends up here.
  const std::string thumbnail =
      "{" + member("targetId", "42") + ",\"state\":\"Completed\"," + member("imageUrl", "null") + "}";
  return read_thumbnails(R"({"data":[)" + thumbnail + "]}").has_value();
}

class BoundedReplyField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(BoundedReplyField, IsReadOnlyWithinItsBound) { EXPECT_EQ(reply_reads(GetParam()), GetParam().read); }

INSTANTIATE_TEST_SUITE_P(
    Table, BoundedReplyField,
    ::testing::Values(
        FieldCase{"display_name_of_50_characters", "user", "displayName", "\"" + repeated("\u00e9", 50) + "\"", true},
        FieldCase{"display_name_of_51_characters", "user", "displayName", "\"" + repeated("a", 51) + "\"", false},
        FieldCase{"display_name_of_a_million", "user", "displayName", "\"" + repeated("a", 1'000'000) + "\"", false},
        FieldCase{"requested_name_of_20", "user", "requestedUsername", "\"" + repeated("a", 20) + "\"", true},
        FieldCase{"requested_name_of_21", "user", "requestedUsername", "\"" + repeated("a", 21) + "\"", false},
        FieldCase{"id_2_53_minus_1", "user", "id", "9007199254740991", true},
        FieldCase{"id_2_53", "user", "id", "9007199254740992", false},
        FieldCase{"id_2_53_plus_1", "user", "id", "9007199254740993", false},
        FieldCase{"id_2_64_minus_1", "user", "id", "18446744073709551615", false},
        FieldCase{"created_whole_seconds", "profile", "created", R"("2019-03-04T05:06:07Z")", true},
        FieldCase{"created_milliseconds", "profile", "created", R"("2015-03-01T10:00:00.000Z")", true},
        FieldCase{"created_seven_digits_and_offset", "profile", "created", R"("2019-03-04T05:06:07.1234567+01:00")",
                  true},
        FieldCase{"created_a_word", "profile", "created", R"("c")", false},
        FieldCase{"created_empty", "profile", "created", R"("")", false},
        FieldCase{"created_date_alone", "profile", "created", R"("2019-03-04")", false},
        FieldCase{"created_month_13", "profile", "created", R"("2019-13-04T05:06:07Z")", false},
        FieldCase{"created_empty_fraction", "profile", "created", R"("2019-03-04T05:06:07.Z")", false},
        FieldCase{"created_ten_digit_fraction", "profile", "created", R"("2019-03-04T05:06:07.1234567890Z")", false},
        FieldCase{"created_trailing_blank", "profile", "created", R"("2019-03-04T05:06:07Z ")", false},
        FieldCase{"created_a_million_characters", "profile", "created",
                  "\"2019-03-04T05:06:07Z" + repeated("0", 1'000'000) + "\"", false},
        FieldCase{"avatar_of_2048_bytes", "thumbnail", "imageUrl", "\"https://t/" + repeated("a", 2048 - 10) + "\"",
                  true},
        FieldCase{"avatar_of_2049_bytes", "thumbnail", "imageUrl", "\"https://t/" + repeated("a", 2049 - 10) + "\"",
                  false},
        FieldCase{"thumbnail_target_beyond_2_53", "thumbnail", "targetId", "9007199254740993", false}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

// Only keys the reader uses must be unique. The repeated "x" and "cursor" are skipped, whereas a
// second "id", "name" or "data" is a decode error in the table of bad replies.
TEST(ResolvedUsersReply, UnknownKeysMayRepeat) {
  auto users =
      read_resolved_users(R"({"data":[{"id":7,"x":1,"name":"Abc","x":2}],"cursor":null,"cursor":"b"})", {"abc"});
  ASSERT_TRUE(users) << users.error().text;
  EXPECT_EQ(*users, (std::vector<ResolvedUser>{{7, "Abc", std::nullopt, false, std::nullopt}}));
}

// A missing list differs from a null one: {"data":null} is a decode error.
TEST(ResolvedUsersReply, MissingDataIsAnEmptyList) {
  auto users = read_resolved_users(R"({"errors":[]})", {"abc"});
  ASSERT_TRUE(users);
  EXPECT_TRUE(users->empty());
}

struct BadReply {
  // Holds blanks, so it cannot serve as a test name; the table is instantiated without a name
  // generator and its tests are numbered.
  const char* why;
  std::string body;
  friend void PrintTo(const BadReply& c, std::ostream* out) { *out << c.why; }
};

class UndecodableUsersReply : public ::testing::TestWithParam<BadReply> {};

TEST_P(UndecodableUsersReply, IsADecodeError) {
  // Bodies that carry a name mostly use "Abc", which is asked for here, so that the defect named
  // in the row is what refuses them.
  auto users = read_resolved_users(GetParam().body, {"Abc"});
  ASSERT_FALSE(users) << GetParam().why;
  EXPECT_EQ(users.error().kind, LookupError::Kind::Decode);
}

// The id 18446744073709551616 is 2^64, one more than 64 bits hold. In the invalid UTF-8 row, C3
// opens a two-byte sequence but 28 is not a continuation byte. The last row puts 100 nested arrays
// under an ignored key, so the depth limit must hold for skipped values too. A null badge is
// refused, unlike a null display name.
INSTANTIATE_TEST_SUITE_P(
    Table, UndecodableUsersReply,
    ::testing::Values(
        BadReply{"html", "<html><body>502 Bad Gateway</body></html>"}, BadReply{"empty", ""},
        BadReply{"truncated", R"({"data":[{"id":1,"name":"Abc)"},
        BadReply{"not an object", R"([{"id":1,"name":"Abc"}])"}, BadReply{"data null", R"({"data":null})"},
        BadReply{"data not a list", R"({"data":{}})"}, BadReply{"entry not an object", R"({"data":[1]})"},
        BadReply{"id missing", R"({"data":[{"name":"Abc"}]})"}, BadReply{"name missing", R"({"data":[{"id":1}]})"},
        BadReply{"id as text", R"({"data":[{"id":"1","name":"Abc"}]})"},
        BadReply{"id negative", R"({"data":[{"id":-1,"name":"Abc"}]})"},
        BadReply{"id fraction", R"({"data":[{"id":1.5,"name":"Abc"}]})"},
        BadReply{"id beyond 64 bits", R"({"data":[{"id":18446744073709551616,"name":"Abc"}]})"},
        BadReply{"badge null", R"({"data":[{"id":1,"name":"Abc","hasVerifiedBadge":null}]})"},
        BadReply{"display name number", R"({"data":[{"id":1,"name":"Abc","displayName":5}]})"},
        BadReply{"duplicate id", R"({"data":[{"id":1,"id":2,"name":"Abc"}]})"},
        BadReply{"duplicate name", R"({"data":[{"id":1,"name":"Abc","name":"Bcd"}]})"},
        BadReply{"duplicate data", R"({"data":[],"data":[]})"},
        BadReply{"byte-order mark", "\xEF\xBB\xBF{\"data\":[]}"},
        BadReply{"invalid UTF-8", "{\"data\":[{\"id\":1,\"name\":\"\xC3\x28\"}]}"},
        BadReply{"trailing garbage", R"({"data":[]} x)"},
        BadReply{"too deep", R"({"data":[],"x":)" + std::string(100, '[') + std::string(100, ']') + "}"}));

// Answers to a batch that asked for "Builderman42" alone.
struct AnswerCase {
  const char* name;
  // Spliced between the brackets of the data list, so it may hold several objects separated by
  // commas.
  std::string answer;
  // The name believed, in the host's spelling; none: the whole reply is undecodable.
  std::optional<std::string> believed;
  friend void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.answer; }
};

class AnswerToBuilderman : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerToBuilderman, IsBelievedOnlyWhenItNamesTheAskedAccount) {
  auto users = read_resolved_users(R"({"data":[)" + GetParam().answer + "]}", {"Builderman42"});
  // No believed name means the reader must refuse the reply as a decode error, not return an empty
  // or shortened list.
  if (!GetParam().believed) {
    ASSERT_FALSE(users) << "believed " << users->at(0).name;
    EXPECT_EQ(users.error().kind, LookupError::Kind::Decode);
    return;
  }
  ASSERT_TRUE(users) << users.error().text;
  ASSERT_EQ(users->size(), 1u);
  // Compared with case, which pins that the host's spelling is returned and not the one asked for.
  EXPECT_EQ(users->at(0).name, *GetParam().believed);
}

// The account's own name decides, not the echoed request: "Builderman43" is refused although
// requestedUsername repeats the asked name. Case may differ, but a leading blank may not be there.
// An id of zero is refused as well as a negative one. In the last row the foreign second entry
// makes the reader drop the good first one too.
INSTANTIATE_TEST_SUITE_P(
    Table, AnswerToBuilderman,
    ::testing::Values(
        AnswerCase{"same_spelling", R"({"id":42,"name":"Builderman42"})", "Builderman42"},
        AnswerCase{"other_case_keeps_the_hosts_spelling",
                   R"({"requestedUsername":"Builderman42","id":42,"name":"BUILDERman42"})", "BUILDERman42"},
        AnswerCase{"empty_name", R"({"requestedUsername":"Builderman42","id":42,"name":""})", std::nullopt},
        AnswerCase{"other_name", R"({"requestedUsername":"Builderman42","id":42,"name":"Totally Other Guy"})",
                   std::nullopt},
        AnswerCase{"other_valid_name", R"({"requestedUsername":"Builderman42","id":42,"name":"Builderman43"})",
                   std::nullopt},
        AnswerCase{"asked_name_padded", R"({"id":42,"name":" Builderman42"})", std::nullopt},
        AnswerCase{"id_zero", R"({"id":0,"name":"Builderman42"})", std::nullopt},
        AnswerCase{"id_negative", R"({"id":-42,"name":"Builderman42"})", std::nullopt},
        AnswerCase{"id_not_an_integer", R"({"id":42.5,"name":"Builderman42"})", std::nullopt},
        AnswerCase{"id_as_text", R"({"id":"42","name":"Builderman42"})", std::nullopt},
        AnswerCase{"id_huge", R"({"id":100000000000000000000,"name":"Builderman42"})", std::nullopt},
        AnswerCase{"one_good_one_foreign", R"({"id":42,"name":"Builderman42"},{"id":43,"name":"Intruder"})",
                   std::nullopt}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST(ProfileReply, CreatedNullOrMissingAndBanDefaultFalse) {
  // The timestamp comes back as the text that was sent, milliseconds included, and the unknown
  // "name" is ignored.
  EXPECT_EQ(read_user_profile(R"({"created":"2015-03-01T10:00:00.000Z","isBanned":true,"name":"x"})"),
            (UserProfile{"2015-03-01T10:00:00.000Z", true}));
  EXPECT_EQ(read_user_profile(R"({"created":null})"), (UserProfile{std::nullopt, false}));
  EXPECT_EQ(read_user_profile(R"({})"), (UserProfile{std::nullopt, false}));
}

TEST(ProfileReply, WrongTypeOrDuplicateKeyIsUndecodable) {
  // Null is accepted for "created" but not for "isBanned", which may only be left out. The last
  // two bodies are valid JSON but not objects.
  for (const char* body : {R"({"isBanned":"no"})", R"({"created":12})", R"({"isBanned":true,"isBanned":false})",
                           R"({"isBanned":null})", "[]", "null"}) {
    auto profile = read_user_profile(body);
    ASSERT_FALSE(profile) << body;
    EXPECT_EQ(profile.error().kind, LookupError::Kind::Decode);
  }
}

// A state the reader does not know, here "InReview", becomes Other and does not fail the reply. A
// null and a missing image URL both read as no value, and entries keep the order of the reply.
TEST(ThumbnailsReply, KnownAndUnknownStates) {
  auto thumbnails = read_thumbnails(
      R"({"data":[{"targetId":1,"state":"Completed","imageUrl":"https://t/1.png"},{"targetId":2,"state":"Pending","imageUrl":null},)"
      R"({"targetId":3,"state":"Blocked"},{"targetId":4,"state":"InReview","version":"x"}]})");
  ASSERT_TRUE(thumbnails) << thumbnails.error().text;
  EXPECT_EQ(*thumbnails, (std::vector<Thumbnail>{{1, ThumbnailState::Completed, "https://t/1.png"},
                                                 {2, ThumbnailState::Pending, std::nullopt},
                                                 {3, ThumbnailState::Blocked, std::nullopt},
                                                 {4, ThumbnailState::Other, std::nullopt}}));
}

// Each entry needs a target id and a textual state, and an image URL that is present must be text
// or null. A repeated targetId is refused even when both values are equal.
TEST(ThumbnailsReply, RequiredFieldsAndTypes) {
  EXPECT_TRUE(read_thumbnails(R"({})").value().empty());
  for (const char* body :
       {R"({"data":[{"state":"Completed"}]})", R"({"data":[{"targetId":1}]})", R"({"data":[{"targetId":1,"state":3}]})",
        R"({"data":[{"targetId":1,"state":"Completed","imageUrl":false}]})",
        R"({"data":[{"targetId":1,"targetId":1,"state":"Completed"}]})"}) {
    EXPECT_FALSE(read_thumbnails(body)) << body;
  }
}

}  // namespace
}  // namespace tavrin::detect
