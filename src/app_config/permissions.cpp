/*
 * Keeps a table of which window may call which plugin command and answers queries against it.
 * Grants and URL scopes sit in two containers that share one composite text key, so a command is
 * looked up the same way in both. A URL check consults the grants first, then the scope's patterns
 * through a small glob matcher. The default table is filled by helpers that add a shared base to
 * three window labels and then extras to two of them; nothing here takes a grant back.
 */
#include "app_config/permissions.h"

#include <initializer_list>

#include "identity/identity.h"

namespace tavrin::app_config {
namespace {

// Neither member owns its text or elements. That is enough here because the names are string
// literals and granting copies them into key strings before a list passed as a temporary ends.
struct PluginCommands {
  std::string_view plugin;
  std::initializer_list<std::string_view> commands;
};

// Granted to every window: read-only queries, events, logging and the like.
const std::initializer_list<PluginCommands> base_set = {
    {"app",
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows",
      "framework_version", "version"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"log", {"log"}},
    {"menu",
     {"append",
      "create_default",
      "get",
      "insert",
      "is_checked",
      "is_enabled",
      "items",
      "new",
      "popup",
      "prepend",
      "remove",
      "remove_at",
      "set_accelerator",
      "set_as_app_menu",
      "set_as_help_menu_for_nsapp",
      "set_as_window_menu",
      "set_as_windows_menu_for_nsapp",
      "set_checked",
      "set_enabled",
      "set_icon",
      "set_text",
      "text"}},
    {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
    {"resources", {"close"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template", "set_menu",
      "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
    {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window", {"activity_name",      "available_monitors", "current_monitor", "cursor_position",
                "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
                "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
                "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
                "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
                "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
                "scale_factor",       "scene_identifier",   "theme",           "title"}},
};

// Scopes are stored per command, so a name added here receives both its grant and its scope from
// grant_http.
constexpr std::string_view http_commands[] = {"fetch", "fetch_send", "fetch_read_body", "fetch_cancel",
                                              "fetch_cancel_body"};

// Adds grants without scopes, on top of what the label already holds. A command granted this way
// alone answers OutOfScope when checked against a URL.
void grant_all(PermissionTable& table, std::string_view label, const std::initializer_list<PluginCommands>& set) {
  for (const auto& plugin : set) {
    for (std::string_view command : plugin.commands) table.grant(label, plugin.plugin, command);
  }
}

void grant_http(PermissionTable& table, std::string_view label) {
  // The slash before the star ends the host name: a longer host that merely starts with the same
  // text does not match, and neither does the bare host with no slash after it.
  UrlScope api{{"https://" + std::string(identity::web_api_host) + "/*"}};
  for (std::string_view command : http_commands) {
    table.grant(label, "http", command);
    table.scope(label, "http", command, api);
  }
}

void grant_open_url(PermissionTable& table, std::string_view label) {
  table.grant(label, "opener", "open_url");
  table.scope(label, "opener", "open_url", UrlScope{{"https://*"}});
}

}  // namespace

// Joins the parts as "main\nhttp|fetch"; the 2 in the reservation covers the two separators. The
// label must stay first and end in a newline, because granted_count searches by that prefix. Keys
// stay distinct as long as labels hold no newline and plugin names no "|".
std::string PermissionTable::key(std::string_view window_label, std::string_view plugin, std::string_view command) {
  std::string out;
  out.reserve(window_label.size() + plugin.size() + command.size() + 2);
  out.append(window_label).push_back('\n');
  out.append(plugin).push_back('|');
  out.append(command);
  return out;
}

// Granting the same command twice leaves a single entry, so the count is not inflated.
void PermissionTable::grant(std::string_view window_label, std::string_view plugin, std::string_view command) {
  granted_.insert(key(window_label, plugin, command));
}

// Replaces an earlier scope for the same command instead of merging the two lists, and does not
// grant the command by itself.
void PermissionTable::scope(std::string_view window_label, std::string_view plugin, std::string_view command,
                            UrlScope scope) {
  scopes_[key(window_label, plugin, command)] = std::move(scope);
}

bool PermissionTable::grants(std::string_view window_label, std::string_view plugin, std::string_view command) const {
  return granted_.contains(key(window_label, plugin, command));
}

Access PermissionTable::check_url(std::string_view window_label, std::string_view plugin, std::string_view command,
                                  std::string_view url) const {
  // Tested before the scope, so a scope set without a grant still reports NotGranted.
  if (!grants(window_label, plugin, command)) return Access::NotGranted;
  auto found = scopes_.find(key(window_label, plugin, command));
  if (found == scopes_.end()) return Access::OutOfScope;
  // One matching pattern is enough; an empty allow list falls through to OutOfScope.
  for (const auto& pattern : found->second.allow) {
    if (matches_pattern(pattern, url)) return Access::Allowed;
  }
  return Access::OutOfScope;
}

std::size_t PermissionTable::granted_count(std::string_view window_label) const {
  // The newline keeps "main" from also counting the entries of a label such as "main2".
  std::string prefix = std::string(window_label) + "\n";
  std::size_t count = 0;
  for (const auto& entry : granted_) count += entry.starts_with(prefix);
  return count;
}

// The pattern must cover the whole text, byte by byte and case-sensitively. With "a*bc" and
// "abxbc", the star first takes nothing, "b" matches, "c" fails on "x", and the star is widened
// until the final "bc" fits.
bool matches_pattern(std::string_view pattern, std::string_view text) {
  // Iterative glob with backtracking to the last star.
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    // Tested before the literal comparison, so a star in the pattern is a wildcard even where the
    // text holds a star too.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last star swallows one more byte and matching resumes just after it.
      // Earlier stars need no retry, because the last one can absorb whatever they would have
      // taken.
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Pattern bytes left over here had no text to match, so "ab" does not match "a".
  return p == pattern.size();
}

PermissionTable default_permissions() {
  PermissionTable table;
  // For "panel" this is the whole grant; the calls below extend just the other two labels.
  for (std::string_view label : {"main", "overlay", "panel"}) grant_all(table, label, base_set);

  grant_all(table, "main",
            {{"window", {"close", "minimize", "toggle_maximize", "start_dragging"}},
             {"deep-link", {"get_current"}},
             {"clipboard-manager", {"write_text"}}});
  grant_http(table, "main");
  grant_open_url(table, "main");

  grant_all(table, "overlay", {{"window", {"set_focus", "start_dragging"}}, {"clipboard-manager", {"write_text"}}});
  grant_http(table, "overlay");
  grant_open_url(table, "overlay");
  return table;
}

}  // namespace tavrin::app_config
