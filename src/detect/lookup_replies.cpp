/*
 * Turns the text of a host's reply into typed values or a Decode error. The path is the same for
 * the three replies: parse_reply checks the text and its root object, a record reader takes the
 * known fields, and as_lookup_result converts a failure. Field readers refuse a value of the wrong
 * shape, and one refused field or list item fails the whole reply. Answers to a name batch are
 * then checked against the names that were asked for. Nothing is kept between calls.
 */
#include "detect/lookup_replies.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "detect/user_id.h"
#include "error/app_error.h"
#include "json/parse_document.h"
#include "json/record_fields.h"
#include "json/value_readers.h"
#include "ocr/username.h"
#include "text/ascii_case.h"
#include "text/utf8.h"

namespace tavrin::detect {
namespace {

using json::DuplicateKeys;
using json::Node;
using json::optional_field;
using json::required_field;

// No reply of the hosts comes close to this.
constexpr std::size_t max_reply_depth = 64;

// Replies may repeat keys their readers do not know; only a known key given twice fails.
constexpr DuplicateKeys reply_duplicates = DuplicateKeys::KnownRefused;

// What a capture keeps of a reply (the overlay, the history, the caches) must stay small
// whatever a host sends: a longer text than the platform ever writes is no answer.
constexpr std::size_t max_display_name_chars = 50;
// Every name asked for is a user name.
constexpr std::size_t max_requested_name_chars = 20;
// Counted in bytes, while the two limits above count characters.
constexpr std::size_t max_avatar_url_bytes = 2048;

AppError invalid_value(const Node& node, std::string_view expected) {
  return json::error_at("invalid value: " + json::describe(node) + ", expected " + std::string(expected), node.end);
}

// Counts Unicode characters, not bytes: "é" in UTF-8 is two bytes and counts as one, so names
// outside ASCII get the same room as plain ones.
std::size_t char_count(std::string_view utf8) {
  std::size_t count = 0;
  text::for_each_scalar(utf8, text::Malformed::Replace, [&](char32_t, std::string_view) { ++count; });
  return count;
}

// A text that `fits` accepts; anything else fails the reply like a value of the wrong type.
template <class Fits>
auto text_that(Fits fits, std::string_view expected) {
  // The reader is used after text_that has returned, so it holds its own copy of `fits`.
  // `expected` is only a view: pass a string literal or other text that outlives the reader.
  return [fits, expected](const Node& node) -> Result<std::string> {
    auto text = json::read_string(node);
    // `fits` sees only a text that was really read; when read_string fails, its own error goes
    // through unchanged.
    if (text && !fits(*text)) return fail(invalid_value(node, expected));
    return text;
  };
}

auto text_of_at_most_chars(std::size_t max, std::string_view expected) {
  return text_that([max](std::string_view text) { return char_count(text) <= max; }, expected);
}

// A range that runs past the end is simply "no digits", so callers may probe beyond the text
// without checking its length first.
bool digits_at(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return false;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// Needs a range that digits_at has accepted, as nothing is checked here. "07" gives 0 * 10 + 0,
// then 0 * 10 + 7, so 7.
int number_at(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// "2019-03-04T05:06:07Z" with an optional fraction of up to nine digits and "Z" or an
// offset ("+01:00"), as the platform writes creation dates.
bool is_timestamp(std::string_view text) {
  // The length test must stay ahead of text[4] and the later indexes, which reach up to 18. Twenty
  // is the 19 characters of date and time plus at least one for the zone.
  if (!digits_at(text, 0, 4) || text.size() < 20 || text[4] != '-' || !digits_at(text, 5, 2) || text[7] != '-' ||
      !digits_at(text, 8, 2) || text[10] != 'T' || !digits_at(text, 11, 2) || text[13] != ':' ||
      !digits_at(text, 14, 2) || text[16] != ':' || !digits_at(text, 17, 2))
    return false;
  // Each field is held to its own range, with no look at how long the month is. Second 60 is
  // accepted because leap seconds are written that way.
  const int month = number_at(text, 5, 2), day = number_at(text, 8, 2);
  if (month < 1 || month > 12 || day < 1 || day > 31 || number_at(text, 11, 2) > 23 || number_at(text, 14, 2) > 59 ||
      number_at(text, 17, 2) > 60)
    return false;
  // What follows the seconds: for "2019-03-04T05:06:07.123+01:00" this is ".123+01:00".
  std::string_view rest = text.substr(19);
  if (rest.starts_with('.')) {
    // Counts the digits behind the dot. For ".123+01:00" it stops at 3, and removing 3 + 1
    // characters leaves "+01:00" for the zone check.
    std::size_t digits = 0;
    while (digits + 1 < rest.size() && digits_at(rest, digits + 1, 1)) ++digits;
    // A dot with nothing behind it is refused, as is a tenth digit.
    if (digits == 0 || digits > 9) return false;
    rest.remove_prefix(digits + 1);
  }
  if (rest == "Z") return true;
  // The length must be exactly 6, which keeps the indexes in range and refuses text after the
  // offset. A missing zone leaves `rest` empty and fails here too.
  return rest.size() == 6 && (rest[0] == '+' || rest[0] == '-') && digits_at(rest, 1, 2) && rest[3] == ':' &&
         digits_at(rest, 4, 2) && number_at(rest, 1, 2) <= 23 && number_at(rest, 4, 2) <= 59;
}

// The byte-order mark is tested before parsing so that it gets an error of its own. The root must
// be an object because the callers go on to read named fields from it.
Result<Node> parse_reply(std::string_view body) {
  if (body.starts_with("\xEF\xBB\xBF")) return fail(AppError::runtime("byte-order mark before JSON"));
  auto root = json::parse_document(body, max_reply_depth);
  if (root && root->kind != Node::Kind::Object) return fail(json::invalid_type(*root, "a reply object"));
  return root;
}

// Gives read_record a member to fill through &ListReply<T>::data; read_data_list unwraps it at
// once.
template <class T>
struct ListReply {
  std::vector<T> data;
};

// The "data" list of a reply, each item an object read by `read_item`; no "data" reads as
// an empty list.
template <class T, class ReadItem>
Result<std::vector<T>> read_data_list(std::string_view body, ReadItem read_item) {
  // Holds `read_item` by reference, which is fine only because the list is read before this
  // function returns.
  auto read_items = json::list_of([&](const Node& item) -> Result<T> {
    if (item.kind != Node::Kind::Object) return fail(json::invalid_type(item, "a reply object"));
    return read_item(item);
  });
  return parse_reply(body)
      .and_then([&](const Node& root) {
        // The empty ListReply<T>{} is the starting value, so it is what remains when the reply has
        // no "data".
        return json::read_record(root, "ListReply", reply_duplicates, ListReply<T>{},
                                 optional_field("data", &ListReply<T>::data, read_items));
      })
      .map([](ListReply<T> reply) { return std::move(reply.data); });
}

// Only the id and the name are required; the other fields keep the defaults of ResolvedUser{} when
// missing. The name has no length limit here because unbelievable_answer tests it as a user name
// later.
Result<ResolvedUser> read_resolved_user(const Node& object) {
  auto display_name =
      json::nullable(text_of_at_most_chars(max_display_name_chars, "a display name of up to 50 characters"));
  auto requested = json::nullable(text_of_at_most_chars(max_requested_name_chars, "a name of up to 20 characters"));
  return json::read_record(object, "ResolvedUser", reply_duplicates, ResolvedUser{},
                           required_field("id", &ResolvedUser::id, read_user_id),
                           required_field("name", &ResolvedUser::name, json::read_string),
                           optional_field("displayName", &ResolvedUser::display_name, display_name),
                           optional_field("hasVerifiedBadge", &ResolvedUser::has_verified_badge, json::read_bool),
                           optional_field("requestedUsername", &ResolvedUser::requested_username, requested));
}

// Case is ignored because the platform answers in its own spelling: a request for "player_one" may
// come back as "Player_One".
bool was_requested(std::string_view name, const std::vector<std::string>& requested) {
  return std::any_of(requested.begin(), requested.end(),
                     [&](const std::string& asked) { return text::equal_ignoring_ascii_case(name, asked); });
}

// Why `user` cannot be an answer to a batch that asked for `requested`, or none.
std::optional<std::string> unbelievable_answer(const ResolvedUser& user, const std::vector<std::string>& requested) {
  // read_user_id accepts 0, so an id of 0 has to be caught here.
  if (user.id == 0) return "an answer with id 0";
  if (!is_valid_username(user.name)) return "an answer whose name is not a user name: \"" + user.name + "\"";
  if (!was_requested(user.name, requested)) return "an answer for a name not asked for: \"" + user.name + "\"";
  return std::nullopt;
}

// The match is exact, and an unknown state becomes Other instead of an error, so a state this code
// does not know cannot fail the whole list.
ThumbnailState thumbnail_state(std::string_view text) {
  if (text == "Completed") return ThumbnailState::Completed;
  if (text == "Pending") return ThumbnailState::Pending;
  if (text == "Blocked") return ThumbnailState::Blocked;
  return ThumbnailState::Other;
}

Result<ThumbnailState> read_thumbnail_state(const Node& node) { return json::read_string(node).map(thumbnail_state); }

// Only the length of the address is checked here. Whether it is https is decided by avatar_of in
// verify.cpp, so do not use image_url without that test.
Result<Thumbnail> read_thumbnail(const Node& object) {
  auto image_url = json::nullable(text_that([](std::string_view url) { return url.size() <= max_avatar_url_bytes; },
                                            "an address of up to 2048 bytes"));
  return json::read_record(object, "Thumbnail", reply_duplicates, Thumbnail{},
                           required_field("targetId", &Thumbnail::target_id, read_user_id),
                           required_field("state", &Thumbnail::state, read_thumbnail_state),
                           optional_field("imageUrl", &Thumbnail::image_url, image_url));
}

// With both fields optional, "{}" decodes to a profile without a date and not banned.
Result<UserProfile> read_profile(std::string_view body) {
  return parse_reply(body).and_then([](const Node& root) {
    auto created = json::nullable(text_that(is_timestamp, "a timestamp"));
    return json::read_record(root, "UserProfile", reply_duplicates, UserProfile{},
                             optional_field("created", &UserProfile::created, created),
                             optional_field("isBanned", &UserProfile::is_banned, json::read_bool));
  });
}

// Only the error's text survives; the kind becomes Decode whatever went wrong in reading.
template <class T>
tl::expected<T, LookupError> as_lookup_result(Result<T> read) {
  if (!read) return tl::unexpected(decode_error(read.error().payload()));
  return std::move(*read);
}

}  // namespace

tl::expected<std::vector<ResolvedUser>, LookupError> read_resolved_users(std::string_view body,
                                                                         const std::vector<std::string>& requested) {
  auto users = as_lookup_result(read_data_list<ResolvedUser>(body, read_resolved_user));
  if (!users) return users;
  // One answer that cannot be believed discards the good ones beside it. An empty list passes and
  // means that none of the names has an account.
  for (const ResolvedUser& user : *users) {
    if (auto why = unbelievable_answer(user, requested)) return tl::unexpected(decode_error(std::move(*why)));
  }
  return users;
}

tl::expected<UserProfile, LookupError> read_user_profile(std::string_view body) {
  return as_lookup_result(read_profile(body));
}

// Target ids are not compared with the request here; avatar_of picks the matching entry.
tl::expected<std::vector<Thumbnail>, LookupError> read_thumbnails(std::string_view body) {
  return as_lookup_result(read_data_list<Thumbnail>(body, read_thumbnail));
}

}  // namespace tavrin::detect
