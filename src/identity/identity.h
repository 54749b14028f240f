#pragma once
// The product's fixed identity and the hosts it talks to: one place for every such constant.

#include <string_view>

// identity::version, generated from the version in the top CMakeLists.txt.
#include "identity/identity_version.h"

namespace tavrin::identity {

inline constexpr std::string_view product_name = "Tavrin";
// Reverse-domain identifier; names the per-user data and log folders.
inline constexpr std::string_view app_identifier = "app.tavrin.desk";
inline constexpr std::string_view package_name = "jix-lumiro";

// Where a user downloads an update by hand when it cannot install by itself.
inline constexpr std::string_view download_host = "tavrin.app";

// The maker's site, linked from the Discord activity's first button.
inline constexpr std::string_view maker_site_url = "https://tavrin.app";
// Discord: the product's application id, and the image host whose server icons the
// activity may show.
inline constexpr std::string_view discord_client_id = "1093847562019384756";
inline constexpr std::string_view discord_cdn_host = "cdn.discordapp.com";
// Host of the game's private-server join links ("<host>/join/<code>").
inline constexpr std::string_view join_link_host = "policeroleplay.community";

// Signed self-updates: the manifest, the platform entry this build reads in it, and the
// public half of the release signing key (a minisign public-key file, base64-encoded).
inline constexpr std::string_view update_manifest_url = "https://updates.tavrin.app/latest.json";
inline constexpr std::string_view update_platform = "linux-x86_64";
inline constexpr std::string_view update_public_key =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgODkyMjdFNkVDNDQzMEMwMQpSV1FCREVQRWJuNGlpVXFyVXNxS2YxU1ZHcm9vTH"
    "pMWWlvSGJDeFhtU3A1akdPdk5ZSkJOZ2Zmawo=";

// The game platform's public users and thumbnails endpoints, and the public proxy mirror
// of them that the player look-up asks first.
inline constexpr std::string_view platform_users_host = "https://users.roblox.com";
inline constexpr std::string_view platform_thumbnails_host = "https://thumbnails.roblox.com";
inline constexpr std::string_view mirror_users_host = "https://users.roproxy.com";
inline constexpr std::string_view mirror_thumbnails_host = "https://thumbnails.roproxy.com";

// The maker's web API; the pages' HTTP commands may reach only this host, over https.
inline constexpr std::string_view web_api_host = "api.tavrin.app";
// The game platform's image CDN hosts (avatars and headshots).
inline constexpr std::string_view game_image_cdn_hosts[] = {
    "tr.rbxcdn.com", "t0.rbxcdn.com", "t1.rbxcdn.com", "t2.rbxcdn.com", "t3.rbxcdn.com",
    "t4.rbxcdn.com", "t5.rbxcdn.com", "t6.rbxcdn.com", "t7.rbxcdn.com",
};

// The scheme of the program's own links (the sign-in return link "jix://auth?...").
inline constexpr std::string_view deep_link_scheme = "jix";
// The scheme the embedded pages are served from ("tavrin://app/index.html").
inline constexpr std::string_view page_scheme = "tavrin";
inline constexpr std::string_view page_host = "app";

}  // namespace tavrin::identity
