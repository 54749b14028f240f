#include "detect/lookup_replies.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "error/app_error.h"
#include "json/parse_document.h"
#include "json/record_fields.h"
#include "json/value_readers.h"
#include "ocr/username.h"
#include "text/ascii_case.h"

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

Result<Node> parse_reply(std::string_view body) {
  if (body.starts_with("\xEF\xBB\xBF")) return fail(AppError::runtime("byte-order mark before JSON"));
  auto root = json::parse_document(body, max_reply_depth);
  if (root && root->kind != Node::Kind::Object) return fail(json::invalid_type(*root, "a reply object"));
  return root;
}

template <class T>
struct ListReply {
  std::vector<T> data;
};

// The "data" list of a reply, each item an object read by `read_item`; no "data" reads as
// an empty list.
template <class T, class ReadItem>
Result<std::vector<T>> read_data_list(std::string_view body, ReadItem read_item) {
  auto read_items = json::list_of([&](const Node& item) -> Result<T> {
    if (item.kind != Node::Kind::Object) return fail(json::invalid_type(item, "a reply object"));
    return read_item(item);
  });
  return parse_reply(body)
      .and_then([&](const Node& root) {
        return json::read_record(root, "ListReply", reply_duplicates, ListReply<T>{},
                                 optional_field("data", &ListReply<T>::data, read_items));
      })
      .map([](ListReply<T> reply) { return std::move(reply.data); });
}

Result<ResolvedUser> read_resolved_user(const Node& object) {
  auto nullable_text = json::nullable(json::read_string);
  return json::read_record(object, "ResolvedUser", reply_duplicates, ResolvedUser{},
                           required_field("id", &ResolvedUser::id, json::read_u64),
                           required_field("name", &ResolvedUser::name, json::read_string),
                           optional_field("displayName", &ResolvedUser::display_name, nullable_text),
                           optional_field("hasVerifiedBadge", &ResolvedUser::has_verified_badge, json::read_bool),
                           optional_field("requestedUsername", &ResolvedUser::requested_username, nullable_text));
}

bool was_requested(std::string_view name, const std::vector<std::string>& requested) {
  return std::any_of(requested.begin(), requested.end(),
                     [&](const std::string& asked) { return text::equal_ignoring_ascii_case(name, asked); });
}

// Why `user` cannot be an answer to a batch that asked for `requested`, or none.
std::optional<std::string> unbelievable_answer(const ResolvedUser& user, const std::vector<std::string>& requested) {
  if (user.id == 0) return "an answer with id 0";
  if (!is_valid_username(user.name)) return "an answer whose name is not a user name: \"" + user.name + "\"";
  if (!was_requested(user.name, requested)) return "an answer for a name not asked for: \"" + user.name + "\"";
  return std::nullopt;
}

ThumbnailState thumbnail_state(std::string_view text) {
  if (text == "Completed") return ThumbnailState::Completed;
  if (text == "Pending") return ThumbnailState::Pending;
  if (text == "Blocked") return ThumbnailState::Blocked;
  return ThumbnailState::Other;
}

Result<ThumbnailState> read_thumbnail_state(const Node& node) { return json::read_string(node).map(thumbnail_state); }

Result<Thumbnail> read_thumbnail(const Node& object) {
  return json::read_record(object, "Thumbnail", reply_duplicates, Thumbnail{},
                           required_field("targetId", &Thumbnail::target_id, json::read_u64),
                           required_field("state", &Thumbnail::state, read_thumbnail_state),
                           optional_field("imageUrl", &Thumbnail::image_url, json::nullable(json::read_string)));
}

Result<UserProfile> read_profile(std::string_view body) {
  return parse_reply(body).and_then([](const Node& root) {
    return json::read_record(root, "UserProfile", reply_duplicates, UserProfile{},
                             optional_field("created", &UserProfile::created, json::nullable(json::read_string)),
                             optional_field("isBanned", &UserProfile::is_banned, json::read_bool));
  });
}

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
  for (const ResolvedUser& user : *users) {
    if (auto why = unbelievable_answer(user, requested)) return tl::unexpected(decode_error(std::move(*why)));
  }
  return users;
}

tl::expected<UserProfile, LookupError> read_user_profile(std::string_view body) {
  return as_lookup_result(read_profile(body));
}

tl::expected<std::vector<Thumbnail>, LookupError> read_thumbnails(std::string_view body) {
  return as_lookup_result(read_data_list<Thumbnail>(body, read_thumbnail));
}

}  // namespace tavrin::detect
