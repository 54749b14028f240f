#pragma once
// Routes one call from a page: the program's own commands go to the dispatcher; the
// framework commands ("plugin:<plugin>|<command>") are checked against the calling
// window's permissions and URL scopes first, then served here. The caller has already
// established which window sent the call.

#include <nlohmann/json.hpp>
#include <string>

#include "app_config/app_config.h"
#include "commands/dispatcher.h"
#include "platform/clipboard.h"
#include "platform/deep_links.h"
#include "platform/event_emitter.h"
#include "platform/page_http.h"
#include "platform/url_opener.h"
#include "platform/window_host.h"

namespace tavrin::commands {

// What the framework commands are served with.
struct FrameworkServices {
  const app_config::AppConfig& config;
  platform::WindowHost& windows;
  platform::EventEmitter& events;
  platform::Clipboard& clipboard;
  platform::UrlOpener& opener;
  platform::PageHttp& http;
  platform::DeepLinks& deep_links;
};

class BridgeRouter {
 public:
  BridgeRouter(FrameworkServices services, const Dispatcher& dispatcher)
      : services_(services), dispatcher_(dispatcher) {}

  void route(const std::string& window_label, const std::string& command, nlohmann::json args, Reply reply);

 private:
  void framework(const std::string& window_label, const std::string& plugin, const std::string& command,
                 const nlohmann::json& args, Reply reply);
  void window_command(const std::string& window_label, const std::string& command, Reply reply);
  void http_command(const std::string& command, const nlohmann::json& args, Reply reply);
  void event_command(const std::string& window_label, const std::string& command, const nlohmann::json& args,
                     Reply reply);

  FrameworkServices services_;
  const Dispatcher& dispatcher_;
};

// The target under which page log lines land in the diagnostic log.
inline constexpr std::string_view page_log_target = "webview";

}  // namespace tavrin::commands
