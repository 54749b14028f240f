/*
 * Builds the program's parts as locals of run, joins them by reference and hands control to the
 * GTK loop. Process-wide set-up comes first, then the single-instance check, which ends a second
 * launch before the configuration or a window is made. The desktop, App, platform services,
 * features, dispatcher and router follow, each after the parts it refers to. Page calls travel
 * from the desktop to the router, which is given the dispatcher for the program's commands. The
 * work posted last creates the main window and runs the set-up steps once the loop turns.
 */
#include "lib/run.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app_config/app_config.h"
#include "commands/bridge_router.h"
#include "commands/command_table.h"
#include "commands/dispatcher.h"
#include "config/keybinds_json.h"
#include "config/sanitize_settings.h"
#include "config/settings_json.h"
#include "config/store.h"
#include "diagnostics/log.h"
#include "discord_ipc/discord_connection.h"
#include "history/history.h"
#include "identity/identity.h"
#include "lib/app.h"
#include "lib/desktop_features.h"
#include "lib/main_window.h"
#include "lib/setup.h"
#include "log_sinks/log_ring.h"
#include "ocr/paddle/engine_loader.h"
#include "pipeline/recognition_pass.h"
#include "platform/curl/curl_global.h"
#include "platform/curl/curl_https_fetcher.h"
#include "platform/curl/curl_page_http.h"
#include "platform/curl/lookup_client_factory.h"
#include "platform/embedded_files.h"
#include "platform/linux/dbus_notifier.h"
#include "platform/linux/gdk_monitor_scales.h"
#include "platform/linux/gio_url_opener.h"
#include "platform/linux/glib_main_loop_timers.h"
#include "platform/linux/gtk_clipboard.h"
#include "platform/linux/gtk_desktop.h"
#include "platform/linux/linux_program_image.h"
#include "platform/linux/proc_process_list.h"
#include "platform/linux/program_resources.h"
#include "platform/linux/scheme_registration.h"
#include "platform/linux/secret_service_store.h"
#include "platform/linux/single_instance.h"
#include "platform/linux/sni_tray_icon.h"
#include "platform/linux/unix_socket_stream.h"
#include "platform/linux/x11_foreground_window.h"
#include "platform/linux/x11_global_shortcuts.h"
#include "platform/linux/x11_pointer.h"
#include "platform/linux/x11_screen_source.h"
#include "platform/linux/xdg_folders.h"
#include "platform/network_routes.h"
#include "platform/onnx/onnx_model.h"
#include "presence/presence_worker.h"
#include "runtime/blocking_pool.h"
#include "runtime/panic.h"
#include "runtime/thread.h"
#if TAVRIN_TEST_BUILD
#include "platform/linux/test_control.h"
#include "platform/linux/test_network.h"
#endif

namespace tavrin {
namespace {

using namespace platform::linux_desktop;

// 8 * 1024 * 1024 is 8388608 bytes. The panic text in build_configuration names the same 8MiB, so
// the two change together.
constexpr std::size_t configuration_stack = 8 * 1024 * 1024;

// A start that cannot go on says why on the standard error stream, where whoever started
// the program sees it, as well as in the log, and ends the process.
[[noreturn]] void stop_start(const AppError& reason,
                             runtime::SourceLocation where = runtime::SourceLocation::current()) {
  std::string line = "failed to start Tavrin: " + reason.log_text();
  // Line breaks become spaces, so a reason that spans two lines still prints and logs as one.
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  std::fprintf(stderr, "%s\n", line.c_str());
  // std::_Exit need not flush the stdio buffers, so the line is pushed out before the process can
  // end.
  std::fflush(stderr);
  diagnostics::error(runtime::panic_target, runtime::panic_message(where, line));
  std::_Exit(101);
}

// The error_code overload does not throw: when the folder cannot be read, for example because it
// was deleted, the path is empty and the start goes on.
std::filesystem::path current_folder() {
  std::error_code ignored;
  return std::filesystem::current_path(ignored);
}

// On Linux this link leads to the running binary, whatever argv[0] says. A failed read gives an
// empty path instead of an exception.
std::filesystem::path executable_path() {
  std::error_code ignored;
  return std::filesystem::read_symlink("/proc/self/exe", ignored);
}

// The configuration is built on a thread of its own with a large stack; a failure
// there ends the start-up.
app_config::AppConfig build_configuration() {
  // Filled in by the new thread through a reference; it stays empty if the thread ends before the
  // assignment.
  std::optional<Result<app_config::AppConfig>> built;
  auto run = runtime::run_on_new_thread({"jix-config", configuration_stack},
                                        [&] { built = app_config::build_context(app_config::Flavour::Release); });
  if (!run) runtime::panic("unable to create thread with 8MiB stack");
  // The checks run from the outside in: the thread did not finish, nothing was stored, or the
  // build itself returned a failure. Only past all three may built be dereferenced twice, as the
  // return below does.
  if (!run->completed || !built || !*built) {
    std::fputs("the built-in application configuration failed during its creation\n", stderr);
    std::_Exit(101);
  }
  return std::move(**built);
}

// The end-to-end tests' local servers; the program people run resolves and trusts as the
// system does.
platform::NetworkRoutes network_routes() {
#if TAVRIN_TEST_BUILD
  // Only an absolute path is taken; an unset or relative value leaves the default routes. A file
  // that cannot be read panics, so a test does not go on with the system's network by mistake.
  if (const char* file = std::getenv("TAVRIN_TEST_NETWORK"); file && file[0] == '/') {
    auto routes = read_test_network(file);
    if (!routes) runtime::panic(routes.error().log_text());
    return *routes;
  }
#endif
  return {};
}

// The benchmarks measure both ways of drawing the pages on one machine.
CompositingRequest compositing_request() {
#if TAVRIN_TEST_BUILD
  // A value other than "on" or "off" falls through to the machine's own choice.
  if (const char* forced = std::getenv("TAVRIN_TEST_COMPOSITING")) {
    if (std::string_view(forced) == "on") return CompositingRequest::Accelerated;
    if (std::string_view(forced) == "off") return CompositingRequest::Off;
  }
#endif
  return CompositingRequest::ByMachine;
}

// The worker is started before the shared state is set, so a failed start leaves no Presence
// behind.
Result<void> start_presence(App& app) {
  auto connection = std::make_unique<discord_ipc::DiscordConnection>(
      std::make_unique<UnixSocketConnector>(discord_socket_folders()), static_cast<std::int64_t>(getpid()));
  auto started = presence::Presence::start(std::move(connection), presence::presence_start_time());
  if (!started) return fail(started.error());
  app.states().presence.set(std::make_shared<presence::Presence>(std::move(*started)));
  return {};
}

// The load, scheme and history steps keep a reference to folders, which must therefore outlive the
// returned steps. The tray, window, shortcut and watcher steps are left empty here; run has
// DesktopFeatures fill them in and adds the engine preload itself.
SetupSteps setup_steps(const XdgFolders& folders) {
  SetupSteps steps;
  steps.register_schemes = [&folders](App& app) -> Result<void> {
    auto data = folders.local_data();
    auto config = folders.roaming_data();
    // Both results are checked before either is dereferenced for the registration below.
    if (!data) return fail(data.error());
    if (!config) return fail(config.error());
    SchemeRegistration where{app.config().identity.identifier, app.config().identity.product_name, executable_path(),
                             *data, *config};
    return register_schemes(where, app.config().deep_link_schemes);
  };
  steps.load_settings = [&folders] {
    return config::load_or_default(folders, config::settings_file_name, read_settings, default_settings());
  };
  steps.load_keybinds = [&folders] {
    return config::load_or_default(folders, config::keybinds_file_name, read_keybinds, default_keybinds());
  };
  steps.sanitize_settings = [](Settings s) { return sanitize_settings(std::move(s)); };
  steps.register_history = [&folders](App& app) -> Result<void> {
    // The history is read when the step runs, not when the steps are put together.
    app.states().history.set(std::make_shared<History>(folders, app.events(), load_history(folders)));
    return {};
  };
  steps.start_presence = start_presence;
  return steps;
}

}  // namespace

// The locals are declared so that what is referred to comes before what refers to it; a new part
// has to keep to that order. Their lifetime lasts until the process ends, since the loop's end
// leads to std::_Exit and not to a return.
int run(int argc, char** argv) {
  // Environment changes are made here, before any other thread may read the environment.
  platform::onnx::turn_off_runtime_telemetry();
  runtime::install_panic_hook();
  diagnostics::install_logger(diagnostics::Level::Info, log_sinks::log_sink);
  // libcurl's global set-up is not thread-safe: it runs before any thread starts.
  if (auto curl = platform::curl::initialize_curl(); !curl) stop_start(curl.error());

  std::vector<std::string> args(argv, argv + argc);
  // The arguments include argv[0] and go along with the current folder, so a running instance can
  // act on them in place of this process.
  auto instance = SingleInstance::acquire(identity::app_identifier, {current_folder(), args});
  if (!instance) stop_start(instance.error());
  // The running instance has taken the arguments, so this process ends before it builds anything
  // more.
  if ((*instance)->role() == SingleInstance::Role::HandedOver) return 0;

  app_config::AppConfig config = build_configuration();

  XdgFolders folders;
  auto data_folder = folders.local_data();
  if (!data_folder) stop_start(data_folder.error());
  // A missing icon does not stop the start: the window and the tray are then both given an empty
  // view.
  auto icon = platform::find_embedded_file("__icons__/icon.png");
  DesktopOptions desktop_options{*data_folder / config.identity.identifier, config.content_security_policy,
                                 config.development_url, icon ? *icon : std::string_view(), compositing_request()};
#if TAVRIN_TEST_BUILD
  desktop_options.remote_inspector = RemoteInspector::FromEnvironment;
#endif
  auto desktop_made = GtkDesktop::create(std::move(desktop_options));
  if (!desktop_made) stop_start(desktop_made.error());
  GtkDesktop& desktop = **desktop_made;

  runtime::BlockingPool& pool = runtime::blocking_pool();
  const platform::NetworkRoutes routes = network_routes();
  // A version_text of 1.2.3 would give JixLumiro/1.2.3. The page client and the fetcher below send
  // the same string.
  const std::string user_agent = "JixLumiro/" + config.identity.version_text;
  GtkClipboard clipboard(desktop);
  GioUrlOpener opener;
  platform::curl::CurlPageHttp http(std::string(identity::web_api_host), user_agent, pool);
  if (routes.ca_file || !routes.connect_to.empty())
    http.route_for_tests(routes.ca_file.value_or(""), routes.connect_to);
  App app(config, {desktop, desktop, clipboard, opener, http, folders}, pool);
  // This launch's own links are handled before any window exists, as create_window runs only in
  // the work posted at the end.
  app.deep_links().handle_arguments(args, /*announce=*/false);

  DbusNotifier notifier({.app_name = std::string(identity::product_name),
                         .desktop_entry = std::string(identity::app_identifier),
                         .bus_address = std::nullopt});
  platform::curl::CurlHttpsFetcher fetcher(
      {.user_agent = user_agent, .ca_file = routes.ca_file, .connect_to = routes.connect_to});
  LinuxProgramImage program;
  SecretServiceStore credentials;
  commands::SystemServices services{notifier, fetcher, program, credentials};

  // The handover is moved into work for the main thread, because on_second_instance touches the
  // windows. Listening starts only after app is built, since the callback refers to it.
  if (auto listening = (*instance)->listen([&app](Handover handover) {
        app.windows().post_to_main([&app, handover = std::move(handover)] {
          on_second_instance(app, handover.args, handover.working_folder);
        });
      });
      !listening) {
    stop_start(listening.error());
  }

#if TAVRIN_TEST_BUILD
  if (const char* control = std::getenv("TAVRIN_TEST_CONTROL"); control && control[0] == '/') {
    if (auto started = start_test_control(desktop, control); !started) runtime::panic(started.error().log_text());
  }
#endif

  SetupSteps steps = setup_steps(folders);

  // The desktop features: shortcuts, overlay, tray panel, focus watcher, probe and the
  // capture road's desktop side.
  GdkMonitorScales scales;
  // The screen source asks scales for the scale of each display's bounds through a reference, so
  // scales is declared before it.
  X11ScreenSource screen({}, [&scales](const Rect& bounds) { return scales.scale_of(bounds); });
  auto shortcuts = X11GlobalShortcuts::open();
  if (!shortcuts) stop_start(shortcuts.error());
  GlibMainLoopTimers timers;
  X11Pointer pointer;
  X11ForegroundWindow foreground;
  ProcProcessList processes;
  ProgramResources resources;
  platform::onnx::OnnxModelLoader model_loader;
  pipeline::RecognitionSources recognition{
      screen, {resources, paddle::development_models_folder(), model_loader}, [&routes] {
        platform::curl::LookupClientOptions options;
        if (routes.ca_file) options.http.ca_file = *routes.ca_file;
        options.http.connect_to = routes.connect_to;
        return platform::curl::build_lookup_client(options);
      }};
  std::string_view tray_png = icon ? *icon : std::string_view();
  // The features keep references to the platform objects above, and the steps filled in below keep
  // a pointer to the features.
  DesktopFeatures features(app, {**shortcuts, timers, screen, pointer, foreground, processes,
                                 [tray_png](platform::TrayClickHandler on_click) {
                                   return create_tray_icon({"main-tray", "Tavrin", tray_png}, std::move(on_click));
                                 },
                                 recognition});
  features.add_setup_steps(steps);
  // Runs on the blocking pool. setup sets AppState before it queues this step; without a state
  // there is no engine to load into, and the step does nothing.
  steps.preload_ocr_engine = [&recognition](App& app) {
    if (auto state = app.states().app.get()) paddle::preload_ocr_engine(state->ocr_engine, recognition.models);
  };

  // The pages' commands, and the framework's own beside them.
  const commands::CommandServices command_services{config,       app.windows(), app.opener(), app.folders(),
                                                   app.states(), features,      services};
  // The dispatcher is given the command table, a way to run tasks on the pool, and a maker of
  // progress channels. Each channel keeps its own copy of the label and event name, so it can
  // outlast the call that asked for it.
  commands::Dispatcher dispatcher(
      commands::program_commands(command_services),
      [&pool](std::function<void()> task) { return pool.spawn(std::move(task)); },
      [&desktop](const std::string& label, const std::string& event_name) {
        return commands::ProgressChannel(
            [&desktop, label, event_name](std::string json) { desktop.emit_to(label, event_name, std::move(json)); });
      });
  commands::BridgeRouter router(
      {config, app.windows(), app.events(), app.clipboard(), app.opener(), app.http(), app.deep_links()}, dispatcher);
  // Installed before the main window is created, so the first call a page makes already has a
  // route.
  desktop.set_page_call_handler(
      [&router](const std::string& label, const std::string& command, nlohmann::json args, commands::Reply reply) {
        router.route(label, command, std::move(args), std::move(reply));
      });

  // Once the loop runs: the declared window first, then the set-up step.
  desktop.post_to_main([&] {
    // setup looks up the window "main" to attach its event handler, and skips the handler when the
    // window is absent, so the window has to be created first.
    if (auto main = desktop.create_window(config.main_window); !main) {
      stop_start(main.error());
    }
    if (auto ready = setup(app, steps); !ready) stop_start(ready.error());
  });
  const int code = desktop.run();
  // The worker threads (presence, focus watcher, pool) may still be using what this
  // function built: the process ends here, before any of it is destroyed.
  std::_Exit(code);
}

}  // namespace tavrin
