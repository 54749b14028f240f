#pragma once

#include <array>
#include <string>

#include "identity/identity.h"

namespace tavrin::detect {

// The https origins (no trailing slash) of the two host roles. Every request tries them
// in mirror order: the proxy mirror first, then the platform itself.
struct LookupHosts {
  std::string mirror_users{identity::mirror_users_host};
  std::string platform_users{identity::platform_users_host};
  std::string mirror_thumbnails{identity::mirror_thumbnails_host};
  std::string platform_thumbnails{identity::platform_thumbnails_host};

  std::array<const std::string*, 2> users_in_mirror_order() const { return {&mirror_users, &platform_users}; }
  std::array<const std::string*, 2> thumbnails_in_mirror_order() const {
    return {&mirror_thumbnails, &platform_thumbnails};
  }
};

}  // namespace tavrin::detect
