/*
 * Builds the JSON bodies for the Discord pipe from an activity record, without doing any input or
 * output itself. Showing and clearing use the same command and differ in whether the arguments
 * hold an activity. Optional parts are left out as whole keys, never sent as null, and a join code
 * affects both the picture's text and the buttons.
 */
#include "discord_ipc/activity_request.h"

#include <string>

#include "identity/identity.h"

namespace tavrin::discord_ipc {
namespace {

// nlohmann::json keeps object keys sorted, which is the byte order these bodies need.
using Json = nlohmann::json;

std::string join_link(const std::string& code) { return std::string(identity::join_link_host) + "/join/" + code; }

Json assets_of(const presence::PresenceUpdate& activity) {
  Json assets = {{"large_image", "512x512"}, {"large_text", std::string(identity::product_name)}};
  if (activity.small_image) assets["small_image"] = *activity.small_image;
  if (activity.join_code) assets["small_text"] = join_link(*activity.join_code);
  return assets;
}

Json buttons_of(const presence::PresenceUpdate& activity) {
  // Started as an explicit array so that each push adds one object; the join button, when there is
  // one, comes second.
  Json buttons = Json::array();
  buttons.push_back({{"label", "Jix"}, {"url", std::string(identity::maker_site_url)}});
  if (activity.join_code)
    buttons.push_back({{"label", "Join Server"}, {"url", "https://" + join_link(*activity.join_code)}});
  return buttons;
}

}  // namespace

Json handshake_body() { return {{"client_id", std::string(identity::discord_client_id)}, {"v", 1}}; }

Json set_activity_request(const presence::PresenceUpdate& activity, std::uint64_t start_time, std::int64_t pid) {
  Json shown = {
      {"assets", assets_of(activity)}, {"buttons", buttons_of(activity)}, {"details", activity.details}, {"type", 0}};
  if (activity.name) shown["name"] = *activity.name;
  if (start_time > 0) shown["timestamps"] = {{"start", start_time}};
  return {{"args", {{"activity", std::move(shown)}, {"pid", pid}}}, {"cmd", "SET_ACTIVITY"}};
}

// Leaving "activity" out of the arguments is what makes this a clear; the pid is the same one the
// activity was set with.
Json clear_activity_request(std::int64_t pid) { return {{"args", {{"pid", pid}}}, {"cmd", "SET_ACTIVITY"}}; }

}  // namespace tavrin::discord_ipc
