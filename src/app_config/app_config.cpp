/*
 * Builds the program's configuration from the identity constants and fixed values. build_context
 * drives the rest: it parses the version first and returns that error if it is malformed, then
 * fills in the window, the policy, the updater and the permission and event tables. The flavour is
 * recorded in the result and otherwise changes only the security policy and the development URL.
 * Nothing is kept between calls.
 */
#include "app_config/app_config.h"

#include <charconv>

#include "identity/identity.h"

namespace tavrin::app_config {
namespace {

// Shared by the policy's WebSocket source and development_url, so the two cannot drift apart.
constexpr std::string_view development_port = "1420";

std::string https(std::string_view host) { return "https://" + std::string(host); }

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += ' ';
    out += part;
  }
  return out;
}

platform::WindowSpec main_window_spec() {
  platform::WindowSpec spec;
  spec.label = "main";
  spec.page = "index.html";
  spec.title = std::string(identity::product_name);
  spec.size = {960, 660};
  spec.min_size = platform::LogicalSize{800, 560};
  spec.center = true;
  spec.decorations = false;
  spec.resizable = true;
  spec.visible = true;
  spec.focus = true;
  spec.shadow = true;
  return spec;
}

}  // namespace

// Reads exactly three numbers, each starting where the last one stopped: "1.20.3" gives 1, 20 and
// 3, while "1.2" fails for want of a second dot.
Result<SemanticVersion> parse_version(std::string_view text) {
  SemanticVersion version;
  unsigned* parts[] = {&version.major, &version.minor, &version.patch};
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (at == end || *at != '.') return fail(AppError::runtime("not a version: " + std::string(text)));
      ++at;
    }
    // A zero must be the whole number, so "0.10.0" passes but "1.02.0" is refused; from_chars
    // alone would read 02 as 2.
    if (at != end && *at == '0' && at + 1 != end && at[1] != '.') {
      return fail(AppError::runtime("not a version: " + std::string(text)));  // leading zero
    }
    auto [next, error] = std::from_chars(at, end, *parts[i]);
    // Empty parts, signs and numbers too large for unsigned end here.
    if (error != std::errc() || next == at) return fail(AppError::runtime("not a version: " + std::string(text)));
    at = next;
  }
  // Refuses leftovers, such as the "-beta" in "1.2.3-beta".
  if (at != end) return fail(AppError::runtime("not a version: " + std::string(text)));
  return version;
}

std::string content_security_policy(Flavour flavour) {
  std::string self = "'self'";
  std::vector<std::string> script = {self};
  // Commands travel over the web view's script messages and assets over the page
  // scheme itself ('self'), so neither needs a source of its own.
  std::vector<std::string> connect = {self, https(identity::web_api_host), https(identity::discord_cdn_host)};
  std::vector<std::string> img = {self, "data:", "blob:", https(identity::discord_cdn_host)};
  for (std::string_view host : identity::game_image_cdn_hosts) img.push_back(https(host));
  if (flavour == Flavour::Development) {
    // Inline scripts are allowed only in development; a release policy limits scripts to 'self'.
    script.push_back("'unsafe-inline'");
    connect.push_back("ws://localhost:" + std::string(development_port));
    connect.push_back("http://localhost:*");
    connect.push_back("http://127.0.0.1:*");
  }
  // Resource kinds without a directive here fall back to default-src. base-uri and form-action
  // have no such fallback, so leaving them out would leave them unrestricted.
  std::vector<std::string> directives = {
      "default-src " + self,
      "script-src " + join(script),
      "connect-src " + join(connect),
      "img-src " + join(img),
      "style-src 'self' 'unsafe-inline'",
      "font-src " + self,
      "object-src 'none'",
      "base-uri 'none'",
      "form-action 'none'",
  };
  std::string out;
  for (const auto& directive : directives) {
    if (!out.empty()) out += "; ";
    out += directive;
  }
  return out;
}

Result<AppConfig> build_context(Flavour flavour) {
  AppConfig config;
  config.flavour = flavour;
  auto version = parse_version(identity::version);
  if (!version) return fail(version.error());
  config.identity = {std::string(identity::product_name), std::string(identity::version), *version,
                     std::string(identity::app_identifier), std::string(identity::package_name)};
  config.main_window = main_window_spec();
  config.content_security_policy = content_security_policy(flavour);
  config.deep_link_schemes = {std::string(identity::deep_link_scheme)};
  config.updater = {{std::string(identity::update_manifest_url)}, std::string(identity::update_public_key), "passive"};
  config.permissions = default_permissions();
  config.page_events = default_page_events();
  if (flavour == Flavour::Development) config.development_url = "http://localhost:" + std::string(development_port);
  return config;
}

}  // namespace tavrin::app_config
