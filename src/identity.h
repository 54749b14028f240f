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

}  // namespace tavrin::identity
