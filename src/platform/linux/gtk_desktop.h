#pragma once
// The Linux desktop host: GTK 3 windows on X11, each holding one WebKitGTK view whose
// pages come from the files embedded in the program through the page scheme. One web
// context (and one persistent data folder) is shared by every view. Calls from a page
// arrive through a script message handler of that view only, so the sender's window is
// always known; events go back to a window by label. Everything here runs on the main
// thread except post_to_main and emit_to, which may be called from anywhere.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "commands/reply.h"
#include "error/app_error.h"
#include "platform/event_emitter.h"
#include "platform/linux/compositing_choice.h"
#include "platform/window_host.h"

namespace tavrin::platform::linux_desktop {

// Whether the web engine's remote inspector may be switched on through its environment
// variables. Whoever connects to it can run any command of every page.
enum class RemoteInspector { Off, FromEnvironment };

struct DesktopOptions {
  // Local storage, Cache Storage and the web engine's caches live here.
  std::filesystem::path data_folder;
  std::string content_security_policy;
  // Empty: pages come from the embedded files. A development build may name a server.
  std::string development_url;
  // PNG of the default window icon.
  std::string_view window_icon_png;
  CompositingRequest compositing = CompositingRequest::ByMachine;
  RemoteInspector remote_inspector = RemoteInspector::Off;
};

// One page call: the calling window's label, the command and its arguments.
using PageCallHandler = std::function<void(const std::string& label, const std::string& command, nlohmann::json args,
                                           commands::Reply reply)>;

class GtkDesktop final : public WindowHost, public EventEmitter {
 public:
  // Initialises GTK on X11 and the shared web context, whose web processes run in the
  // engine's sandbox. Fails without a display. With the remote inspector off, its
  // variables are removed from this process's environment first.
  static Result<std::unique_ptr<GtkDesktop>> create(DesktopOptions options);
  ~GtkDesktop() override;

  void set_page_call_handler(PageCallHandler handler);

  Window* window(std::string_view label) override;
  Result<Window*> create_window(const WindowSpec& spec) override;
  void post_to_main(std::function<void()> work) override;
  void exit(int code) override;
  void emit_to(std::string_view window_label, std::string_view event, std::string json_payload) override;

  // Runs the event loop until exit(); returns the exit code.
  int run();

  // Test builds: runs an async function body in a window's page and hands back its
  // JSON result (or an error text); tells whether a window's page has finished loading.
  void evaluate_in_page(std::string_view label, std::string body, std::function<void(bool ok, std::string)> done);
  bool page_loaded(std::string_view label);
  // Test builds: the X window of a window, 0 while it has none.
  unsigned long x11_window_id(std::string_view label);

  struct Impl;

 private:
  explicit GtkDesktop(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavrin::platform::linux_desktop
