#pragma once
// The read-only configuration the program carries inside itself: identity, the declared
// main window, the pages' content security policy, the deep-link schemes, the updater's
// endpoint and key, the per-window permission table and the events pages may send each
// other. Built once at start-up.

#include <string>
#include <vector>

#include "app_config/page_events.h"
#include "app_config/permissions.h"
#include "error/app_error.h"
#include "platform/window.h"

namespace tavrin::app_config {

// A development build loads pages from the development server and relaxes the policy
// for it; a release build never loads pages from anywhere but the embedded copy.
enum class Flavour { Release, Development };

struct SemanticVersion {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned patch = 0;
  bool operator==(const SemanticVersion&) const = default;
  auto operator<=>(const SemanticVersion&) const = default;
};

Result<SemanticVersion> parse_version(std::string_view text);

struct Identity {
  std::string product_name;
  std::string version_text;
  SemanticVersion version;
  std::string identifier;
  std::string package_name;
};

struct UpdaterConfig {
  std::vector<std::string> endpoints;
  // The minisign public key, as one line of base64.
  std::string public_key;
  std::string windows_install_mode;
};

struct AppConfig {
  Flavour flavour = Flavour::Release;
  Identity identity;
  platform::WindowSpec main_window;
  std::string content_security_policy;
  std::vector<std::string> deep_link_schemes;
  UpdaterConfig updater;
  PermissionTable permissions;
  PageEventTable page_events;
  // Where the development build's pages come from; empty in a release build.
  std::string development_url;
};

std::string content_security_policy(Flavour flavour);

Result<AppConfig> build_context(Flavour flavour = Flavour::Release);

}  // namespace tavrin::app_config
