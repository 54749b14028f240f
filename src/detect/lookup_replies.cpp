#include "detect/lookup_replies.h"

#include "detect/json_tree.h"

namespace tavrin::detect {
namespace {

template <class T>
using Read = tl::expected<T, std::string>;

Read<const JsonNode*> member(const JsonNode& object, std::string_view key) { return unique_member(object, key); }

Read<const JsonNode*> required(const JsonNode& object, std::string_view key) {
  auto found = member(object, key);
  if (found && !*found) return tl::unexpected("missing field \"" + std::string(key) + "\"");
  return found;
}

Read<std::uint64_t> as_u64(const JsonNode* node, std::string_view key) {
  if (node->kind == JsonNode::Kind::Unsigned) return node->unsigned_number;
  return tl::unexpected("\"" + std::string(key) + "\" is not an unsigned integer");
}

Read<std::string> as_text(const JsonNode* node, std::string_view key) {
  if (node->kind == JsonNode::Kind::String) return node->text;
  return tl::unexpected("\"" + std::string(key) + "\" is not a string");
}

// Missing or null: none.
Read<std::optional<std::string>> as_optional_text(const JsonNode* node, std::string_view key) {
  if (!node || node->kind == JsonNode::Kind::Null) return std::optional<std::string>();
  return as_text(node, key).map([](std::string text) { return std::optional<std::string>(std::move(text)); });
}

// Missing: the default; null is a wrong type like any other.
Read<bool> as_bool_or(const JsonNode* node, std::string_view key, bool fallback) {
  if (!node) return fallback;
  if (node->kind == JsonNode::Kind::Bool) return node->boolean;
  return tl::unexpected("\"" + std::string(key) + "\" is not a boolean");
}

Read<JsonNode> parse_object(std::string_view body) {
  auto tree = parse_json_tree(body);
  if (!tree) return tl::unexpected(tree.error());
  if (tree->kind != JsonNode::Kind::Object) return tl::unexpected(std::string("reply is not a JSON object"));
  return std::move(*tree);
}

// The "data" list of a reply, each item read by `read_item`.
template <class T, class ReadItem>
Read<std::vector<T>> read_data_list(std::string_view body, ReadItem read_item) {
  auto root = parse_object(body);
  if (!root) return tl::unexpected(root.error());
  auto data = member(*root, "data");
  if (!data) return tl::unexpected(data.error());
  std::vector<T> items;
  if (!*data) return items;
  if ((*data)->kind != JsonNode::Kind::Array) return tl::unexpected(std::string("\"data\" is not a list"));
  items.reserve((*data)->items.size());
  for (const JsonNode& node : (*data)->items) {
    if (node.kind != JsonNode::Kind::Object) return tl::unexpected(std::string("a \"data\" entry is not an object"));
    auto item = read_item(node);
    if (!item) return tl::unexpected(item.error());
    items.push_back(std::move(*item));
  }
  return items;
}

Read<ResolvedUser> read_resolved_user(const JsonNode& object) {
  ResolvedUser user;
  auto id = required(object, "id").and_then([](const JsonNode* n) { return as_u64(n, "id"); });
  if (!id) return tl::unexpected(id.error());
  user.id = *id;
  auto name = required(object, "name").and_then([](const JsonNode* n) { return as_text(n, "name"); });
  if (!name) return tl::unexpected(name.error());
  user.name = std::move(*name);
  auto display = member(object, "displayName").and_then([](const JsonNode* n) { return as_optional_text(n, "displayName"); });
  if (!display) return tl::unexpected(display.error());
  user.display_name = std::move(*display);
  auto badge = member(object, "hasVerifiedBadge").and_then([](const JsonNode* n) {
    return as_bool_or(n, "hasVerifiedBadge", false);
  });
  if (!badge) return tl::unexpected(badge.error());
  user.has_verified_badge = *badge;
  auto requested = member(object, "requestedUsername").and_then([](const JsonNode* n) {
    return as_optional_text(n, "requestedUsername");
  });
  if (!requested) return tl::unexpected(requested.error());
  user.requested_username = std::move(*requested);
  return user;
}

ThumbnailState thumbnail_state(std::string_view text) {
  if (text == "Completed") return ThumbnailState::Completed;
  if (text == "Pending") return ThumbnailState::Pending;
  if (text == "Blocked") return ThumbnailState::Blocked;
  return ThumbnailState::Other;
}

Read<Thumbnail> read_thumbnail(const JsonNode& object) {
  Thumbnail thumbnail;
  auto id = required(object, "targetId").and_then([](const JsonNode* n) { return as_u64(n, "targetId"); });
  if (!id) return tl::unexpected(id.error());
  thumbnail.target_id = *id;
  auto state = required(object, "state").and_then([](const JsonNode* n) { return as_text(n, "state"); });
  if (!state) return tl::unexpected(state.error());
  thumbnail.state = thumbnail_state(*state);
  auto url = member(object, "imageUrl").and_then([](const JsonNode* n) { return as_optional_text(n, "imageUrl"); });
  if (!url) return tl::unexpected(url.error());
  thumbnail.image_url = std::move(*url);
  return thumbnail;
}

template <class T>
tl::expected<T, LookupError> as_lookup_result(Read<T> read) {
  if (!read) return tl::unexpected(decode_error(std::move(read.error())));
  return std::move(*read);
}

}  // namespace

tl::expected<std::vector<ResolvedUser>, LookupError> read_resolved_users(std::string_view body) {
  return as_lookup_result(read_data_list<ResolvedUser>(body, read_resolved_user));
}

tl::expected<UserProfile, LookupError> read_user_profile(std::string_view body) {
  auto read = [&]() -> Read<UserProfile> {
    auto root = parse_object(body);
    if (!root) return tl::unexpected(root.error());
    UserProfile profile;
    auto created = member(*root, "created").and_then([](const JsonNode* n) { return as_optional_text(n, "created"); });
    if (!created) return tl::unexpected(created.error());
    profile.created = std::move(*created);
    auto banned = member(*root, "isBanned").and_then([](const JsonNode* n) { return as_bool_or(n, "isBanned", false); });
    if (!banned) return tl::unexpected(banned.error());
    profile.is_banned = *banned;
    return profile;
  };
  return as_lookup_result(read());
}

tl::expected<std::vector<Thumbnail>, LookupError> read_thumbnails(std::string_view body) {
  return as_lookup_result(read_data_list<Thumbnail>(body, read_thumbnail));
}

}  // namespace tavrin::detect
