/*
 * Bundles references to objects created elsewhere with state of its own. App owns the shared
 * states and the deep links, while the configuration, the pool and each platform service are only
 * borrowed and must outlive it. The accessors hand out plain references, so whatever a caller gets
 * from states() or deep_links() is valid only as long as the App.
 */
#pragma once
// The application handle that the set-up step, the desktop features and the main window
// are given: the shared states, the configuration and the platform's services.

#include "app_config/app_config.h"
#include "platform/clipboard.h"
#include "platform/deep_links.h"
#include "platform/event_emitter.h"
#include "platform/folders.h"
#include "platform/page_http.h"
#include "platform/url_opener.h"
#include "platform/window_host.h"
#include "runtime/blocking_pool.h"
#include "state/shared_states.h"

namespace tavrin {

// Being references, all the services must exist before this is built and none can be exchanged
// later; a copy refers to the same objects.
struct PlatformServices {
  platform::WindowHost& windows;
  platform::EventEmitter& events;
  platform::Clipboard& clipboard;
  platform::UrlOpener& opener;
  platform::PageHttp& http;
  const platform::Folders& folders;
};

class App {
 public:
  // Copying services into services_ copies only references, so the parameter can still supply the
  // emitter for deep_links_.
  App(const app_config::AppConfig& config, PlatformServices services, runtime::BlockingPool& pool)
      : config_(config), services_(services), pool_(pool), deep_links_(config.deep_link_schemes, services.events) {}
  // Deleting the copy also rules out a move, so references handed out by the accessors keep
  // pointing at this one object.
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  const app_config::AppConfig& config() const { return config_; }
  SharedStates& states() { return states_; }
  const SharedStates& states() const { return states_; }
  platform::WindowHost& windows() { return services_.windows; }
  platform::EventEmitter& events() { return services_.events; }
  platform::Clipboard& clipboard() { return services_.clipboard; }
  platform::UrlOpener& opener() { return services_.opener; }
  platform::PageHttp& http() { return services_.http; }
  const platform::Folders& folders() const { return services_.folders; }
  platform::DeepLinks& deep_links() { return deep_links_; }
  runtime::BlockingPool& pool() { return pool_; }

 private:
  const app_config::AppConfig& config_;
  PlatformServices services_;
  runtime::BlockingPool& pool_;
  SharedStates states_;
  platform::DeepLinks deep_links_;
};

}  // namespace tavrin
