#include "detect/lookup_replies.h"

#include <array>
#include <optional>
#include <utility>

#include "error/app_error.h"
#include "json/parse_document.h"
#include "json/record_fields.h"
#include "json/value_readers.h"

namespace tavrin::detect {
namespace {

using json::DuplicateKeys;
using json::Node;
using json::RecordFields;

// No reply of the hosts comes close to this.
constexpr std::size_t max_reply_depth = 64;

// Only the keys a reader knows are refused when given twice.
constexpr std::array<std::string_view, 1> list_reply_keys = {"data"};
constexpr std::array<std::string_view, 5> resolved_user_keys = {"id", "name", "displayName", "hasVerifiedBadge",
                                                                "requestedUsername"};
constexpr std::array<std::string_view, 3> thumbnail_keys = {"targetId", "state", "imageUrl"};
constexpr std::array<std::string_view, 2> profile_keys = {"created", "isBanned"};

// Null reads as none.
Result<std::optional<std::string>> nullable_text(const Node& node) { return json::read_nullable(node, json::read_string); }

Result<Node> parse_reply(std::string_view body) {
  if (body.starts_with("\xEF\xBB\xBF")) return fail(AppError::runtime("byte-order mark before JSON"));
  auto root = json::parse_document(body, max_reply_depth);
  if (root && root->kind != Node::Kind::Object) return fail(json::invalid_type(*root, "a reply object"));
  return root;
}

// The "data" list of a reply, each item an object read by `read_item`; no "data" reads as
// an empty list.
template <class T, class ReadItem>
Result<std::vector<T>> read_data_list(std::string_view body, ReadItem read_item) {
  auto root = parse_reply(body);
  if (!root) return fail(root.error());
  auto read_items = [&](const Node& list) {
    return json::read_list(list, [&](const Node& item) -> Result<T> {
      if (item.kind != Node::Kind::Object) return fail(json::invalid_type(item, "a reply object"));
      return read_item(item);
    });
  };
  RecordFields fields(*root, "ListReply", list_reply_keys, DuplicateKeys::KnownRefused);
  std::vector<T> items;
  fields.optional(0, items, read_items);
  return fields.finish(std::move(items));
}

Result<ResolvedUser> read_resolved_user(const Node& object) {
  RecordFields fields(object, "ResolvedUser", resolved_user_keys, DuplicateKeys::KnownRefused);
  ResolvedUser user;
  fields.required(0, user.id, json::read_u64);
  fields.required(1, user.name, json::read_string);
  fields.optional(2, user.display_name, nullable_text);
  fields.optional(3, user.has_verified_badge, json::read_bool);
  fields.optional(4, user.requested_username, nullable_text);
  return fields.finish(std::move(user));
}

ThumbnailState thumbnail_state(std::string_view text) {
  if (text == "Completed") return ThumbnailState::Completed;
  if (text == "Pending") return ThumbnailState::Pending;
  if (text == "Blocked") return ThumbnailState::Blocked;
  return ThumbnailState::Other;
}

Result<ThumbnailState> read_thumbnail_state(const Node& node) { return json::read_string(node).map(thumbnail_state); }

Result<Thumbnail> read_thumbnail(const Node& object) {
  RecordFields fields(object, "Thumbnail", thumbnail_keys, DuplicateKeys::KnownRefused);
  Thumbnail thumbnail;
  fields.required(0, thumbnail.target_id, json::read_u64);
  fields.required(1, thumbnail.state, read_thumbnail_state);
  fields.optional(2, thumbnail.image_url, nullable_text);
  return fields.finish(std::move(thumbnail));
}

Result<UserProfile> read_profile(std::string_view body) {
  auto root = parse_reply(body);
  if (!root) return fail(root.error());
  RecordFields fields(*root, "UserProfile", profile_keys, DuplicateKeys::KnownRefused);
  UserProfile profile;
  fields.optional(0, profile.created, nullable_text);
  fields.optional(1, profile.is_banned, json::read_bool);
  return fields.finish(std::move(profile));
}

template <class T>
tl::expected<T, LookupError> as_lookup_result(Result<T> read) {
  if (!read) return tl::unexpected(decode_error(read.error().payload()));
  return std::move(*read);
}

}  // namespace

tl::expected<std::vector<ResolvedUser>, LookupError> read_resolved_users(std::string_view body) {
  return as_lookup_result(read_data_list<ResolvedUser>(body, read_resolved_user));
}

tl::expected<UserProfile, LookupError> read_user_profile(std::string_view body) {
  return as_lookup_result(read_profile(body));
}

tl::expected<std::vector<Thumbnail>, LookupError> read_thumbnails(std::string_view body) {
  return as_lookup_result(read_data_list<Thumbnail>(body, read_thumbnail));
}

}  // namespace tavrin::detect
