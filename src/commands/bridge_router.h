#pragma once
// Routes one call from a page: the program's own commands go to the dispatcher; the
// framework commands ("plugin:<plugin>|<command>") are checked against the calling
// window's permissions and URL scopes first, then served here. The caller has already
// established which window sent the call.

#include <string>

#include <nlohmann/json.hpp>

#include "commands/dispatcher.h"
#include "lib/app.h"

namespace tavrin {

class BridgeRouter {
 public:
  BridgeRouter(App& app, const commands::Dispatcher& dispatcher) : app_(app), dispatcher_(dispatcher) {}

  void route(const std::string& window_label, const std::string& command, nlohmann::json args, commands::Reply reply);

 private:
  void framework(const std::string& window_label, const std::string& plugin, const std::string& command,
                 const nlohmann::json& args, commands::Reply reply);
  void window_command(const std::string& window_label, const std::string& command, commands::Reply reply);
  void http_command(const std::string& command, const nlohmann::json& args, commands::Reply reply);
  void event_command(const std::string& window_label, const std::string& command, const nlohmann::json& args,
                     commands::Reply reply);

  App& app_;
  const commands::Dispatcher& dispatcher_;
};

// The target under which page log lines land in the diagnostic log.
inline constexpr std::string_view page_log_target = "webview";

}  // namespace tavrin
