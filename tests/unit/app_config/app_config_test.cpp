/*
 * Pins the program's fixed configuration: which window may call which command, which page events
 * may travel between windows, which URLs a granted command may reach, and the identity, content
 * policy and version format. The permission and routing tests share one shape: a default table, a
 * list of cases, and a loop that asks the table about each case and prints the one that fails.
 * Grants and URL scopes are separate questions to the same table, so a command granted in the
 * first test can still be out of scope in a later one. Every test builds its own values, so the
 * tests can run in any order.
 */
#include "app_config/app_config.h"

#include <gtest/gtest.h>

namespace tavrin::app_config {
namespace {

// A grant is looked up by window label, plugin and command together. The same command can differ
// by window: "set_focus" is refused to "main" and granted to "overlay", while "close" is the other
// way round. A label or plugin the table does not know, such as "elsewhere" or "shell", is a plain
// refusal and not an error.
TEST(Permissions, WindowsAreHeldToTheirTable) {
  auto table = default_permissions();
  struct Case {
    std::string label, plugin, command;
    bool granted;
  };
  const Case cases[] = {
      {"main", "window", "close", true},
      {"main", "window", "minimize", true},
      {"main", "window", "toggle_maximize", true},
      {"main", "window", "start_dragging", true},
      {"main", "window", "is_maximized", true},
      {"main", "window", "set_focus", false},
      {"main", "deep-link", "get_current", true},
      {"main", "clipboard-manager", "write_text", true},
      {"main", "http", "fetch", true},
      {"main", "http", "fetch_cancel_body", true},
      {"main", "opener", "open_url", true},
      {"overlay", "window", "set_focus", true},
      {"overlay", "window", "start_dragging", true},
      {"overlay", "window", "close", false},
      {"overlay", "window", "minimize", false},
      {"overlay", "window", "toggle_maximize", false},
      {"overlay", "deep-link", "get_current", false},
      {"overlay", "http", "fetch_send", true},
      {"panel", "clipboard-manager", "write_text", false},
      {"panel", "http", "fetch", false},
      {"panel", "opener", "open_url", false},
      {"panel", "deep-link", "get_current", false},
      {"panel", "window", "close", false},
      {"panel", "window", "start_dragging", false},
      {"panel", "event", "listen", true},
      {"panel", "log", "log", true},
      {"panel", "window", "is_visible", true},
      {"elsewhere", "log", "log", false},
      {"main", "shell", "execute", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(table.grants(c.label, c.plugin, c.command), c.granted) << c.label << " " << c.plugin << "|" << c.command;
  }
  // The counts catch a grant that was added without a case above. The three windows must total 93
  // * 3 + 12 + 9 = 300, so with 93 for "panel" the other two hold 207 between them. Adding or
  // removing a grant means changing these numbers too.
  EXPECT_EQ(table.granted_count("panel"), 93u);
  EXPECT_EQ(table.granted_count("main") + table.granted_count("overlay") + table.granted_count("panel"),
            93u * 3 + 12 + 9);
}

TEST(PageEvents, PagesSendOnlyTheirOwnEventsToTheWindowsTheySpeakTo) {
  auto routes = default_page_events();
  struct Case {
    std::string from, event, to;
    bool allowed;
  };
  const Case cases[] = {
      {"overlay", "jix://open-player", "main", true},
      {"overlay", "jix://open-player", "panel", false},
      {"overlay", "jix://open-player", "overlay", false},
      {"overlay", "jix://overlay-outcome", "main", true},
      {"panel", "jix://overlay-outcome", "main", false},
      {"panel", "jix://open-player", "main", false},
      {"main", "jix://open-player", "main", false},
      // The native side's own events.
      {"panel", "deep-link://new-url", "main", false},
      {"overlay", "deep-link://new-url", "main", false},
      {"main", "lumiro://overlay-state", "overlay", false},
      {"main", "jix://conceal", "overlay", false},
      {"overlay", "lumiro://history", "main", false},
      {"overlay", "tavrin://channel/abc-1", "main", false},
      {"panel", "window://focus-changed", "main", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(routes.allows(c.from, c.event, c.to), c.allowed) << c.from << " " << c.event << " -> " << c.to;
  }
  // The same routes read the other way: all the targets for one sender and event. An event the
  // sender may not send gives an empty list.
  EXPECT_EQ(routes.targets("overlay", "jix://open-player"), (std::vector<std::string_view>{"main"}));
  EXPECT_TRUE(routes.targets("main", "deep-link://new-url").empty());
}

// There are three answers, and the grant is asked before the scope: "panel" gets NotGranted for an
// address that would suit "main", because it lacks the command itself. OutOfScope means the
// command is granted but the URL does not fit.
TEST(Permissions, UrlScopes) {
  auto table = default_permissions();
  struct Case {
    std::string label, plugin, command, url;
    Access access;
  };
  // The scope for "fetch" includes the slash after the host. Without that slash in the pattern, a
  // longer host name that merely begins with the same text would match as well, and this is why
  // the bare host is out of scope too. The last case is a granted command that takes no URL scope:
  // it answers OutOfScope, not Allowed.
  const Case cases[] = {
      {"main", "opener", "open_url", "https://example.org/x", Access::Allowed},
      {"overlay", "opener", "open_url", "https://www.roblox.com/users/1/profile", Access::Allowed},
      {"main", "opener", "open_url", "http://example.org/", Access::OutOfScope},
      {"main", "opener", "open_url", "mailto:a@b.c", Access::OutOfScope},
      {"main", "opener", "open_url", "file:///etc/passwd", Access::OutOfScope},
      {"panel", "opener", "open_url", "https://example.org/", Access::NotGranted},
      {"main", "http", "fetch", "https://api.tavrin.app/v1/me", Access::Allowed},
      {"overlay", "http", "fetch", "https://api.tavrin.app/", Access::Allowed},
      {"main", "http", "fetch", "https://api.tavrin.app", Access::OutOfScope},
      {"main", "http", "fetch", "https://api.tavrin.app.evil.example/", Access::OutOfScope},
      {"main", "http", "fetch", "http://api.tavrin.app/v1", Access::OutOfScope},
      {"main", "http", "fetch", "https://evil.example/https://api.tavrin.app/", Access::OutOfScope},
      {"main", "clipboard-manager", "write_text", "https://x", Access::OutOfScope},
  };
  for (const auto& c : cases) EXPECT_EQ(table.check_url(c.label, c.plugin, c.command, c.url), c.access) << c.url;
}

// A star stands for any run of characters, the empty run included, and the rest must match
// literally over the whole text. In "a*b*c" against "aXXbYYc" the stars take "XX" and "YY";
// without the final "c" nothing is left for the last literal, so the match fails.
TEST(Permissions, PatternMatching) {
  EXPECT_TRUE(matches_pattern("https://*", "https://"));
  EXPECT_TRUE(matches_pattern("a*b*c", "aXXbYYc"));
  EXPECT_FALSE(matches_pattern("a*b*c", "aXXbYY"));
  EXPECT_TRUE(matches_pattern("*", ""));
  // The slash before the star is a literal, so the host alone does not match. The URL scope cases
  // rely on this.
  EXPECT_FALSE(matches_pattern("https://h/*", "https://h"));
}

TEST(AppConfig, IdentityAndMainWindow) {
  auto config = build_context().value();
  EXPECT_EQ(config.identity.product_name, "Tavrin");
  EXPECT_EQ(config.identity.version, (SemanticVersion{1, 0, 2}));
  // For the identifier only the length is checked, as for the updater's public key below, so a
  // change that keeps the length passes here.
  EXPECT_EQ(config.identity.identifier.size(), 15u);
  EXPECT_EQ(config.identity.package_name, "jix-lumiro");
  const auto& main = config.main_window;
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.page, "index.html");
  EXPECT_EQ(main.title, "Tavrin");
  EXPECT_EQ(main.size.width, 960);
  EXPECT_EQ(main.size.height, 660);
  // This has to be an ASSERT: the next two lines dereference the optional.
  ASSERT_TRUE(main.min_size);
  EXPECT_EQ(main.min_size->width, 800);
  EXPECT_EQ(main.min_size->height, 560);
  EXPECT_TRUE(main.center);
  EXPECT_FALSE(main.decorations);
  EXPECT_TRUE(main.visible && main.focus && main.resizable);
  EXPECT_EQ(config.deep_link_schemes, (std::vector<std::string>{"jix"}));
  EXPECT_EQ(config.updater.endpoints, (std::vector<std::string>{"https://updates.tavrin.app/latest.json"}));
  EXPECT_EQ(config.updater.public_key.size(), 152u);
  EXPECT_EQ(config.updater.windows_install_mode, "passive");
  EXPECT_TRUE(config.development_url.empty());
}

// The start and the end of the release policy are compared as exact text, so the order of the
// directives counts. The image hosts between the two pieces are not compared.
TEST(AppConfig, ContentSecurityPolicy) {
  std::string release = content_security_policy(Flavour::Release);
  EXPECT_TRUE(
      release.starts_with("default-src 'self'; script-src 'self'; connect-src 'self' https://api.tavrin.app "
                          "https://cdn.discordapp.com; img-src 'self' data: blob: https://cdn.discordapp.com "
                          "https://tr.rbxcdn.com https://t0.rbxcdn.com"))
      << release;
  EXPECT_TRUE(
      release.ends_with("https://t7.rbxcdn.com; style-src 'self' 'unsafe-inline'; font-src 'self'; object-src "
                        "'none'; base-uri 'none'; form-action 'none'"))
      << release;
  EXPECT_EQ(release.find("unsafe-eval"), std::string::npos);
  // The search includes the directive name because the release policy does hold 'unsafe-inline',
  // under style-src. Looking for the bare word would fail on that permitted use.
  EXPECT_EQ(release.find("script-src 'self' 'unsafe-inline'"), std::string::npos);
  std::string development = content_security_policy(Flavour::Development);
  EXPECT_NE(development.find("script-src 'self' 'unsafe-inline'"), std::string::npos);
  EXPECT_NE(development.find("ws://localhost:1420"), std::string::npos);
}

TEST(AppConfig, VersionParsing) {
  EXPECT_EQ(parse_version("1.0.2").value(), (SemanticVersion{1, 0, 2}));
  EXPECT_EQ(parse_version("10.20.30").value(), (SemanticVersion{10, 20, 30}));
  // Exactly three numeric parts are accepted. The refused texts have too few or too many parts, a
  // leading zero, an empty part, a prefix, a letter, or nothing at all.
  for (std::string bad : {"1.0", "1.0.2.3", "01.0.2", "1..2", "v1.0.2", "1.0.x", ""})
    EXPECT_FALSE(parse_version(bad)) << bad;
}

}  // namespace
}  // namespace tavrin::app_config
