#pragma once
// The product's fixed identity and the hosts it talks to: one place for every such constant.

#include <string_view>

namespace tavrin::identity {

inline constexpr std::string_view product_name = "Tavrin";
inline constexpr std::string_view version = "1.0.2";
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
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgODkyMjdFNkVDNDQzMEMwMQpSV1FCREVQRWJuNGlpVXFyVXNxS2YxU1ZHcm9vTHpMWWlvSGJDeFhtU3A1akdPdk5ZSkJOZ2Zmawo=";

// The game platform's public users and thumbnails endpoints, and the public proxy mirror
// of them that the player look-up asks first.
inline constexpr std::string_view platform_users_host = "https://users.roblox.com";
inline constexpr std::string_view platform_thumbnails_host = "https://thumbnails.roblox.com";
inline constexpr std::string_view mirror_users_host = "https://users.roproxy.com";
inline constexpr std::string_view mirror_thumbnails_host = "https://thumbnails.roproxy.com";

}  // namespace tavrin::identity
