#pragma once
// Which framework commands ("plugin:<plugin>|<command>") each window may call, and the
// URL scopes of the ones that take a URL. The program's own commands are not in the
// table: every window may call them.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::app_config {

enum class Access { Allowed, NotGranted, OutOfScope };

// An allow list of URL patterns; "*" matches any run of bytes.
struct UrlScope {
  std::vector<std::string> allow;
};

class PermissionTable {
 public:
  void grant(std::string_view window_label, std::string_view plugin, std::string_view command);
  void scope(std::string_view window_label, std::string_view plugin, std::string_view command, UrlScope scope);

  // Whether the window may call the command at all.
  bool grants(std::string_view window_label, std::string_view plugin, std::string_view command) const;
  // For a command with a scope, whether `url` lies inside it (commands without a scope
  // accept none).
  Access check_url(std::string_view window_label, std::string_view plugin, std::string_view command,
                   std::string_view url) const;

  std::size_t granted_count(std::string_view window_label) const;

 private:
  static std::string key(std::string_view window_label, std::string_view plugin, std::string_view command);
  std::set<std::string> granted_;
  std::map<std::string, UrlScope> scopes_;
};

bool matches_pattern(std::string_view pattern, std::string_view text);

// The program's table: the same base set for "main", "overlay" and "panel", the window
// controls, clipboard, opener, deep links and HTTP for "main" and "overlay" as listed.
PermissionTable default_permissions();

}  // namespace tavrin::app_config
