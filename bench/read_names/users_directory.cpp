/*
 * Answers the look-up's requests for accounts, profiles and avatars in process, from a text file
 * of player names. Reading the file fills a vector of accounts and an index from lower-cased name
 * to position in it, which name searches go through. The host works on its own copy of the
 * directory: the batch handler searches that copy at each request, while the profile replies are
 * written out when the host is built.
 */
#include "users_directory.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "support/scripted_https_client.h"
#include "text/ascii_case.h"

namespace tavrin::bench {
namespace {

using nlohmann::ordered_json;

std::string trimmed(const std::string& line) {
  const auto first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// {"data": [...]} with one account for each requested name the directory knows.
platform::HttpResult batch_reply(const UsersDirectory& directory, const platform::HttpRequest& request) {
  // With exceptions off, malformed JSON comes back as a discarded value and gets a 400 instead of
  // throwing.
  const auto body = nlohmann::json::parse(request.json_body, nullptr, false);
  if (body.is_discarded() || !body.contains("usernames")) return testing::status(400);
  ordered_json data = ordered_json::array();
  for (const auto& asked : body["usernames"]) {
    if (!asked.is_string()) return testing::status(400);
    const DirectoryUser* user = directory.find(asked.get<std::string>());
    if (!user) continue;
    // Echoes the spelling asked for beside the listed one: "playerone" can return the name
    // "PlayerOne".
    data.push_back({{"requestedUsername", asked},
                    {"hasVerifiedBadge", false},
                    {"id", user->id},
                    {"name", user->name},
                    {"displayName", user->name}});
  }
  return testing::ok(ordered_json{{"data", data}}.dump());
}

std::string profile_reply(const DirectoryUser& user) {
  return ordered_json{{"description", ""}, {"created", "2019-03-04T10:00:00.000Z"},
                      {"isBanned", false}, {"id", user.id},
                      {"name", user.name}, {"displayName", user.name}}
      .dump();
}

// Does not consult the directory: any id that parses gets a completed picture.
platform::HttpResult avatar_reply(const platform::HttpRequest& request) {
  std::string ids;
  for (const auto& [key, value] : request.query)
    if (key == "userIds") ids = value;
  std::uint64_t id = 0;
  try {
    // A missing userIds leaves the string empty, on which stoull throws, so it ends in the same
    // 400 as text without a number.
    id = std::stoull(ids);
  } catch (const std::exception&) {
    return testing::status(400);
  }
  const std::string url = "https://tr.rbxcdn.com/avatar-" + std::to_string(id) + "/150/150/AvatarHeadshot/Png";
  return testing::ok(
      ordered_json{{"data", ordered_json::array({{{"targetId", id}, {"state", "Completed"}, {"imageUrl", url}}})}}
          .dump());
}

}  // namespace

std::optional<UsersDirectory> UsersDirectory::read(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  UsersDirectory directory;
  std::string line;
  // The id is the line number, counting skipped lines: "Ann", blank, "ann", "Bob" give Ann id 1
  // and Bob id 4, at positions 0 and 1.
  for (std::uint64_t number = 1; std::getline(in, line); ++number) {
    std::string name = trimmed(line);
    if (name.empty()) continue;
    // The size before the append is the new account's position; of names differing only in case,
    // the first stays.
    if (!directory.by_lower_name_.try_emplace(text::ascii_lower(name), directory.users_.size()).second) continue;
    directory.users_.push_back({number, std::move(name)});
  }
  return directory;
}

const DirectoryUser* UsersDirectory::find(std::string_view name) const {
  const auto found = by_lower_name_.find(text::ascii_lower(name));
  return found == by_lower_name_.end() ? nullptr : &users_[found->second];
}

std::shared_ptr<platform::HttpsClient> UsersDirectory::host(const detect::LookupHosts& hosts) const {
  auto http = std::make_shared<testing::ScriptedHttpsClient>();
  // The handlers share this copy, so the host may outlive the directory it came from.
  auto directory = std::make_shared<const UsersDirectory>(*this);
  for (const std::string* users : hosts.users_in_mirror_order()) {
    http->respond_with(*users + "/v1/usernames/users",
                       [directory](const platform::HttpRequest& request) { return batch_reply(*directory, request); });
    for (const DirectoryUser& user : users_)
      http->script(*users + "/v1/users/" + std::to_string(user.id), {testing::ok(profile_reply(user))});
  }
  for (const std::string* thumbnails : hosts.thumbnails_in_mirror_order())
    http->respond_with(*thumbnails + "/v1/users/avatar-headshot", avatar_reply);
  return http;
}

}  // namespace tavrin::bench
