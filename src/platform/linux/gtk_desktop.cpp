#include "platform/linux/gtk_desktop.h"

#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "diagnostics/log.h"
#include "identity/identity.h"
#include "json/parse_value.h"
#include "platform/embedded_files.h"
#include "platform/linux/gobject_handles.h"
#include "platform/linux/gtk_window_entrance.h"
#include "platform/linux/key_order_guard.h"
#include "platform/linux/page_reload_limit.h"
#include "platform/linux/script_reply.h"
#include "platform/private_folder.h"
#include "runtime/panic.h"

namespace tavrin::platform::linux_desktop {
namespace {

constexpr std::string_view log_target = "jix_lumiro_lib::desktop";
constexpr const char* message_channel = "tavrin";
constexpr double memory_poll_interval_s = 300.0;

std::string page_origin() {
  return std::string(identity::page_scheme) + "://" + std::string(identity::page_host) + "/";
}

// Runs a std::function on the main loop once, guarded.
gboolean run_posted(gpointer data) {
  auto* work = static_cast<std::function<void()>*>(data);
  runtime::run_guarded(*work);
  return G_SOURCE_REMOVE;
}

void delete_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

std::string bridge_source(const std::string& label) {
  auto script = find_embedded_file("__bridge__/bridge.js");
  if (!script) return {};
  std::string source(*script);
  std::string quoted = nlohmann::json(label).dump();
  std::string placeholder = "\"__TAVRIN_WINDOW_LABEL__\"";
  if (auto at = source.find(placeholder); at != std::string::npos) source.replace(at, placeholder.size(), quoted);
  return source;
}

// The embedded file a page-scheme path names, or none. Refuses anything that could
// step outside the embedded tree.
std::optional<std::string> embedded_path_of(std::string_view path) {
  if (path.starts_with("/")) path.remove_prefix(1);
  if (path.empty()) return std::string("index.html");
  if (path.find("..") != std::string_view::npos || path.find('\\') != std::string_view::npos) return std::nullopt;
  return std::string(path);
}

// Whether the window manager lists `action` among the window's allowed actions.
bool window_manager_allows(GdkWindow* window, const char* action) {
  GdkDisplay* display = gdk_window_get_display(window);
  ::Display* x = GDK_DISPLAY_XDISPLAY(display);
  Atom wanted = gdk_x11_get_xatom_by_name_for_display(display, action);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  gdk_x11_display_error_trap_push(display);
  int status = XGetWindowProperty(x, GDK_WINDOW_XID(window),
                                  gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_ALLOWED_ACTIONS"), 0, 64,
                                  False, XA_ATOM, &type, &format, &count, &after, &data);
  gdk_x11_display_error_trap_pop_ignored(display);
  bool allowed = false;
  if (status == Success && type == XA_ATOM && format == 32 && data) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    allowed = std::find(atoms, atoms + count, wanted) != atoms + count;
  }
  if (data) XFree(data);
  return allowed;
}

// The variables that make the web engine serve its inspector to other processes.
void remove_remote_inspector_variables() {
  for (const char* name : {"WEBKIT_INSPECTOR_SERVER", "WEBKIT_INSPECTOR_HTTP_SERVER"}) unsetenv(name);
}

// The pages' scripts are small and run in short bursts (a capture's stages, a list
// refreshed): the script engine's top optimising tier gains them nothing, and its long
// compiles ran on the overlay's web process beside the reading of a capture. Inherited by
// the web processes; a value set in the environment is kept.
void leave_out_top_script_tier() { setenv("JSC_useFTLJIT", "false", /*overwrite=*/0); }

// The script engine's small-memory mode: it collects garbage once its heap has grown by about
// a quarter instead of letting it double first. The overlay's process otherwise swung between
// about 90 and 115 MB as cards came and went; in this mode between 77 and 92 MB, with the
// cards painted as fast. Inherited like the tier above.
void keep_script_heap_small() { setenv("JSC_forceMiniVMMode", "true", /*overwrite=*/0); }

}  // namespace

class GtkWebWindow;

struct GtkDesktop::Impl {
  DesktopOptions options;
  std::thread::id main_thread = std::this_thread::get_id();
  Compositing compositing = Compositing::Accelerated;
  GObjectHandle<WebKitWebContext> context;
  // The first view made; every later view shares its web process. Views live as long as
  // the program.
  WebKitWebView* first_view = nullptr;
  std::map<std::string, std::unique_ptr<GtkWebWindow>, std::less<>> windows;
  PageCallHandler page_call;
  int exit_code = 0;
  bool quitting = false;
  GtkDesktop* owner = nullptr;

  void serve_scheme(WebKitURISchemeRequest* request);
};

// One top-level window with its web view.
class GtkWebWindow final : public Window {
 public:
  GtkWebWindow(GtkDesktop::Impl& desktop, const WindowSpec& spec) : desktop_(desktop), spec_(spec) {}

  Result<void> build() {
    manager_ = webkit_user_content_manager_new();
    g_signal_connect(manager_, (std::string("script-message-with-reply-received::") + message_channel).c_str(),
                     G_CALLBACK(on_message), this);
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(manager_, message_channel, nullptr)) {
      return fail(AppError::runtime("the page message channel could not be registered"));
    }
    std::string bridge = bridge_source(spec_.label);
    if (bridge.empty()) return fail(AppError::runtime("the page bridge is missing from the program"));
    WebKitUserScript* script = webkit_user_script_new(bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager_, script);
    webkit_user_script_unref(script);

    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window_, spec_.title.c_str());
    gtk_window_set_default_size(window_, static_cast<int>(spec_.size.width), static_cast<int>(spec_.size.height));
    if (spec_.min_size) {
      GdkGeometry hints{};
      hints.min_width = static_cast<int>(spec_.min_size->width);
      hints.min_height = static_cast<int>(spec_.min_size->height);
      gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    gtk_window_set_resizable(window_, spec_.resizable);
    gtk_window_set_decorated(window_, spec_.decorations);
    gtk_window_set_keep_above(window_, spec_.always_on_top);
    gtk_window_set_skip_taskbar_hint(window_, spec_.skip_taskbar);
    // A window kept out of the task bar stays out of the pager too.
    gtk_window_set_skip_pager_hint(window_, spec_.skip_taskbar);
    // A window created without the focus does not take it when it is shown.
    if (!spec_.focus) gtk_window_set_focus_on_map(window_, FALSE);
    gtk_window_set_accept_focus(window_, spec_.focus || !spec_.visible);
    if (spec_.center) gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
    if (spec_.transparent) {
      GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window_));
      if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(GTK_WIDGET(window_), visual);
      gtk_widget_set_app_paintable(GTK_WIDGET(window_), TRUE);
    }

    // One web process for the three pages instead of one each (some 60 MB less); each view
    // keeps its own content manager, so its bridge and its rights stay its own.
    if (desktop_.first_view) {
      view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", desktop_.first_view,
                                           "user-content-manager", manager_, nullptr));
    } else {
      view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", desktop_.context.get(),
                                           "user-content-manager", manager_, nullptr));
      desktop_.first_view = view_;
    }
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    // Lets window.open reach the "create" handler below, which refuses it.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    // Also for a decision that came too late for the environment.
    if (desktop_.compositing == Compositing::Off) {
      webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    if (spec_.transparent) {
      GdkRGBA clear{0, 0, 0, 0};
      webkit_web_view_set_background_color(view_, &clear);
    }
    // File drops would navigate the view to the dropped file.
    gtk_drag_dest_unset(GTK_WIDGET(view_));

    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
    g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);

    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show(GTK_WIDGET(view_));
    entrance_ = std::make_unique<GtkWindowEntrance>(window_, GTK_WIDGET(view_));
    key_order_ = std::make_unique<KeyOrderGuard>(view_);
    start_url_ = desktop_.options.development_url.empty() ? page_origin() + spec_.page
                                                          : desktop_.options.development_url + "/" + spec_.page;
    webkit_web_view_load_uri(view_, start_url_.c_str());
    if (spec_.visible) gtk_widget_show(GTK_WIDGET(window_));
    return {};
  }

  const std::string& label() const override { return spec_.label; }

  Result<void> show() override {
    gtk_widget_show(GTK_WIDGET(window_));
    return {};
  }
  Result<void> hide() override {
    if (entrance_) entrance_->stop();
    gtk_widget_hide(GTK_WIDGET(window_));
    return {};
  }
  Result<void> close() override {
    // A close from the page is a close request like the frame's button.
    deliver(WindowEvent::CloseRequested, /*default_hides=*/true);
    return {};
  }
  Result<void> minimize() override {
    gtk_window_iconify(window_);
    return {};
  }
  Result<void> unminimize() override {
    gtk_window_deiconify(window_);
    return {};
  }
  Result<void> toggle_maximize() override {
    if (gtk_window_is_maximized(window_)) {
      gtk_window_unmaximize(window_);
    } else {
      gtk_window_maximize(window_);
    }
    return {};
  }
  Result<void> set_focus() override {
    gtk_window_present_with_time(window_, current_time());
    return {};
  }
  Result<void> play_entrance(const WindowEntrance& entrance) override {
    if (entrance_) entrance_->play(entrance);
    return {};
  }
  Result<void> start_dragging() override {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return fail(AppError::runtime("no pointer to drag with"));
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(window_, 1, x, y, current_time());
    return {};
  }

  Result<bool> is_visible() const override { return gtk_widget_get_visible(GTK_WIDGET(window_)) != FALSE; }
  Result<bool> is_maximized() const override { return gtk_window_is_maximized(window_) != FALSE; }
  Result<bool> is_minimized() const override { return iconified_; }
  Result<bool> is_focused() const override { return gtk_window_is_active(window_) != FALSE; }
  bool can_minimize() const override {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
    if (!gdk_window) return false;
    return window_manager_allows(gdk_window, "_NET_WM_ACTION_MINIMIZE");
  }

  Result<void> set_size(LogicalSize size) override {
    gtk_window_resize(window_, std::max(1, static_cast<int>(size.width)), std::max(1, static_cast<int>(size.height)));
    return {};
  }
  Result<void> set_position(PhysicalPosition position) override {
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    gtk_window_move(window_, position.x / scale, position.y / scale);
    return {};
  }
  Result<PhysicalPosition> outer_position() const override {
    int x = 0, y = 0;
    gtk_window_get_position(window_, &x, &y);
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    return PhysicalPosition{x * scale, y * scale};
  }
  Result<PhysicalSize> inner_size() const override {
    int width = 0, height = 0;
    gtk_window_get_size(window_, &width, &height);
    auto scale = static_cast<std::uint32_t>(gtk_widget_get_scale_factor(GTK_WIDGET(window_)));
    return PhysicalSize{static_cast<std::uint32_t>(width) * scale, static_cast<std::uint32_t>(height) * scale};
  }
  Result<double> scale_factor() const override { return gtk_widget_get_scale_factor(GTK_WIDGET(window_)); }
  Result<void> set_always_on_top(bool on) override {
    gtk_window_set_keep_above(window_, on);
    return {};
  }
  Result<void> set_visible_on_all_workspaces(bool on) override {
    if (on) {
      gtk_window_stick(window_);
    } else {
      gtk_window_unstick(window_);
    }
    return {};
  }
  Result<void> set_ignore_cursor_events(bool ignore) override {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
    if (!gdk_window) return fail(AppError::runtime("the window is not realised"));
    if (ignore) {
      cairo_region_t* empty = cairo_region_create();
      gdk_window_input_shape_combine_region(gdk_window, empty, 0, 0);
      cairo_region_destroy(empty);
    } else {
      gdk_window_input_shape_combine_region(gdk_window, nullptr, 0, 0);
    }
    return {};
  }

  void on_event(std::function<void(WindowEvent)> handler) override { handler_ = std::move(handler); }

  // One script text for every event, the event and its payload handed in as arguments: the
  // script engine keeps the compiled form of every distinct text it ran, so a text per
  // payload (each capture's stages carry their own figures) grew the web process by a few
  // kilobytes with every card.
  void emit(std::string_view event, const std::string& json_payload) {
    static constexpr std::string_view receive =
        "window.__TAVRIN_RECEIVE__ && window.__TAVRIN_RECEIVE__({event, payload: JSON.parse(payload)});";
    if (!g_utf8_validate(json_payload.data(), static_cast<gssize>(json_payload.size()), nullptr)) {
      diagnostics::warn(log_target, "an event with text that is not UTF-8 was not sent to the page",
                        {diagnostics::text_field("event", event)});
      return;
    }
    GVariantBuilder arguments;
    g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&arguments, "{sv}", "event", g_variant_new_string(std::string(event).c_str()));
    g_variant_builder_add(&arguments, "{sv}", "payload", g_variant_new_string(json_payload.c_str()));
    webkit_web_view_call_async_javascript_function(view_, receive.data(), static_cast<gssize>(receive.size()),
                                                   g_variant_builder_end(&arguments), nullptr, nullptr, nullptr,
                                                   nullptr, nullptr);
  }

  WebKitWebView* view() const { return view_; }
  bool loaded() const { return loaded_; }
  unsigned long x11_id() const {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
    return gdk_window ? gdk_x11_window_get_xid(gdk_window) : 0;
  }

 private:
  static guint32 current_time() {
    guint32 time = gtk_get_current_event_time();
    return time == GDK_CURRENT_TIME ? g_get_monotonic_time() / 1000 : time;
  }

  // A close request with a handler goes to the handler; without one the window hides.
  void deliver(WindowEvent event, bool default_hides) {
    if (handler_) {
      auto handler = handler_;
      runtime::run_guarded([&] { handler(event); });
    } else if (default_hides && event == WindowEvent::CloseRequested) {
      gtk_widget_hide(GTK_WIDGET(window_));
    }
  }

  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer data) {
    auto* self = static_cast<GtkWebWindow*>(data);
    runtime::run_guarded([&] { self->handle_message(value, reply); });
    return TRUE;
  }

  void handle_message(JSCValue* value, WebKitScriptMessageReply* raw_reply) {
    // The answer may come later and from another thread; it is always handed back on the
    // main thread, where the web engine expects it, in the message's own context.
    auto pending = std::make_shared<ScriptReply>(raw_reply, jsc_value_get_context(value));
    auto* desktop = desktop_.owner;
    auto send = [desktop, pending](commands::Outcome outcome, std::string body) mutable {
      std::string envelope =
          outcome == commands::Outcome::Resolved
              ? "{\"ok\":true,\"value\":" + body + "}"
              : "{\"ok\":false,\"error\":" +
                    nlohmann::json(body).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "}";
      // The posted work holds the last reference, so the handles are let go on the main thread.
      desktop->post_to_main(
          [pending = std::move(pending), envelope = std::move(envelope)] { pending->send(envelope); });
    };
    commands::Reply reply(std::move(send));

    // Only pages of the program itself may call in.
    const char* uri = webkit_web_view_get_uri(view_);
    bool from_program = uri && (std::string_view(uri).starts_with(page_origin()) ||
                                (!desktop_.options.development_url.empty() &&
                                 std::string_view(uri).starts_with(desktop_.options.development_url)));
    if (!from_program || !jsc_value_is_string(value)) {
      reply.reject("calls are accepted only from the program's own pages");
      return;
    }
    GCharHandle text(jsc_value_to_string(value));
    // A page could post a value nested deep enough to overflow the stack of whatever
    // copies or writes it later: the depth is bounded here, once for every call.
    auto parsed = tavrin::json::parse_value(text ? std::string_view(text.get()) : std::string_view());
    if (!parsed) {
      reply.reject("malformed call: " + parsed.error().payload());
      return;
    }
    nlohmann::json message = std::move(*parsed);
    if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
      reply.reject("malformed call");
      return;
    }
    nlohmann::json args = message.contains("args") ? std::move(message["args"]) : nlohmann::json::object();
    if (!desktop_.page_call) {
      reply.reject("the program is still starting");
      return;
    }
    desktop_.page_call(spec_.label, message["cmd"].get<std::string>(), std::move(args), std::move(reply));
  }

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data) {
    auto* self = static_cast<GtkWebWindow*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    std::string_view target = uri ? uri : "";
    bool allowed = target.starts_with(page_origin()) || (!self->desktop_.options.development_url.empty() &&
                                                         target.starts_with(self->desktop_.options.development_url));
    if (!allowed) {
      diagnostics::warn(log_target, "navigation refused", {diagnostics::text_field("url", target.substr(0, 200))});
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }

  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<GtkWebWindow*>(data);
    if (event == WEBKIT_LOAD_STARTED) self->loaded_ = false;
    if (event == WEBKIT_LOAD_COMMITTED && self->key_order_) self->key_order_->page_started();
    if (event == WEBKIT_LOAD_FINISHED) self->loaded_ = true;
  }

  // A crash or the system's memory limit ended the web process, and with it every page
  // it held; an end the program asked for is not one of these.
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    auto* self = static_cast<GtkWebWindow*>(data);
    runtime::run_guarded([&] { self->load_again(reason); });
  }

  // The window's owner hears first (the overlay hides), then the page loads at the address
  // it was at; what the page keeps in its own storage brings back the rest. A page whose
  // process keeps ending is left blank rather than reloaded without end.
  void load_again(WebKitWebProcessTerminationReason reason) {
    loaded_ = false;
    const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "memory limit";
    deliver(WindowEvent::PageReloaded, /*default_hides=*/false);
    if (!reload_limit_.allows_reload(PageReloadLimit::Clock::now())) {
      diagnostics::error(log_target, "the pages' web process keeps ending; the page is not loaded again",
                         {diagnostics::text_field("window", spec_.label), diagnostics::text_field("reason", why),
                          diagnostics::number_field("ends", PageReloadLimit::kMaxReloads + 1),
                          diagnostics::number_field("withinSeconds", PageReloadLimit::kWindow.count())});
      return;
    }
    diagnostics::warn(log_target, "the pages' web process ended; loading the page again",
                      {diagnostics::text_field("window", spec_.label), diagnostics::text_field("reason", why)});
    const char* uri = webkit_web_view_get_uri(view_);
    std::string was = uri ? uri : "";
    const std::string& development = desktop_.options.development_url;
    bool ours = was.starts_with(page_origin()) || (!development.empty() && was.starts_with(development));
    webkit_web_view_load_uri(view_, ours ? was.c_str() : start_url_.c_str());
  }

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<GtkWebWindow*>(data);
    self->deliver(WindowEvent::CloseRequested, /*default_hides=*/true);
    return TRUE;  // the handler decides; the window itself is never destroyed
  }

  static gboolean on_focus_in(GtkWidget*, GdkEventFocus*, gpointer data) {
    auto* self = static_cast<GtkWebWindow*>(data);
    self->emit("window://focus-changed", "true");
    self->deliver(WindowEvent::Focused, false);
    return FALSE;
  }

  static gboolean on_focus_out(GtkWidget*, GdkEventFocus*, gpointer data) {
    auto* self = static_cast<GtkWebWindow*>(data);
    self->emit("window://focus-changed", "false");
    self->deliver(WindowEvent::Unfocused, false);
    return FALSE;
  }

  static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
    auto* self = static_cast<GtkWebWindow*>(data);
    if (event->width != self->last_width_ || event->height != self->last_height_) {
      self->last_width_ = event->width;
      self->last_height_ = event->height;
      int scale = gtk_widget_get_scale_factor(GTK_WIDGET(self->window_));
      self->emit("window://resized",
                 nlohmann::json{{"width", event->width * scale}, {"height", event->height * scale}}.dump());
      self->deliver(WindowEvent::Resized, false);
    } else {
      self->deliver(WindowEvent::Moved, false);
    }
    return FALSE;
  }

  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* self = static_cast<GtkWebWindow*>(data);
    self->iconified_ = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    return FALSE;
  }

  GtkDesktop::Impl& desktop_;
  WindowSpec spec_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* manager_ = nullptr;
  std::unique_ptr<GtkWindowEntrance> entrance_;
  std::unique_ptr<KeyOrderGuard> key_order_;
  PageReloadLimit reload_limit_;
  std::function<void(WindowEvent)> handler_;
  std::string start_url_;
  bool loaded_ = false;
  bool iconified_ = false;
  int last_width_ = -1;
  int last_height_ = -1;
};

void GtkDesktop::Impl::serve_scheme(WebKitURISchemeRequest* request) {
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  auto path = embedded_path_of(raw_path ? raw_path : "");
  std::optional<std::string_view> bytes;
  if (path && !path->starts_with("__bridge__/")) bytes = find_embedded_file(*path);
  std::string_view body = bytes ? *bytes : std::string_view("Not Found");
  std::string_view mime = bytes ? mime_type_for(*path) : std::string_view("text/plain; charset=utf-8");

  // The bytes live as long as the program; the stream does not copy them.
  GInputStream* stream = g_memory_input_stream_new_from_data(body.data(), static_cast<gssize>(body.size()), nullptr);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  webkit_uri_scheme_response_set_status(response, bytes ? 200 : 404, nullptr);
  webkit_uri_scheme_response_set_content_type(response, std::string(mime).c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", std::string(mime).c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", options.content_security_policy.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

GtkDesktop::GtkDesktop(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { impl_->owner = this; }

GtkDesktop::~GtkDesktop() = default;

Result<std::unique_ptr<GtkDesktop>> GtkDesktop::create(DesktopOptions options) {
  // Before GTK starts threads that may read the environment.
  if (options.remote_inspector == RemoteInspector::Off) remove_remote_inspector_variables();
  leave_out_top_script_tier();
  keep_script_heap_small();
  // Screen captures, the probe and the focus watcher open X connections of their own on
  // other threads; Xlib must be told before its first call in the process.
  XInitThreads();
  // Asking a GPU's driver takes a while: it runs while GTK starts.
  std::shared_future<Compositing> compositing = choose_compositing(options.compositing);
  if (compositing.wait_for(std::chrono::seconds(0)) == std::future_status::ready &&
      compositing.get() == Compositing::Off) {
    // Read by the web engine in this process and inherited by its web processes: neither
    // then loads OpenGL at all. Set while this is still the only thread.
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", /*overwrite=*/0);
  }
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) return fail(AppError::runtime("no X11 display to open windows on"));

  auto impl = std::make_unique<Impl>();
  impl->options = std::move(options);
  // Before the web engine makes displays of its own.
  impl->compositing = compositing.get();
  std::string data = (impl->options.data_folder / "webview").string();
  std::string cache = (impl->options.data_folder / "webview-cache").string();
  // The pages' storage is for this user's eyes only: the folders are made private before
  // the web context fills them. Should that fail, the web context makes them itself.
  for (const auto& folder : {impl->options.data_folder, std::filesystem::path(data), std::filesystem::path(cache)}) {
    (void)platform::create_private_folder(folder);
  }
  GObjectHandle<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  // Each web process measures its own memory every 30 s by default, reading the whole of
  // /proc/self/smaps: 10 to 20 ms of a processor for each of the three pages, in the tray
  // too. The pages are small; every five minutes still catches one that grows too large.
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_poll_interval(pressure, memory_poll_interval_s);
  impl->context.reset(WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager.get(),
                                                      "memory-pressure-settings", pressure, nullptr)));
  webkit_memory_pressure_settings_free(pressure);
  WebKitWebContext* context = impl->context.get();
  // The pages decode pictures from remote hosts. Before the first view starts a web process.
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  std::string scheme(identity::page_scheme);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  Impl* raw = impl.get();
  webkit_web_context_register_uri_scheme(
      context, scheme.c_str(),
      [](WebKitURISchemeRequest* request, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        bool served = runtime::run_guarded([&] { self->serve_scheme(request); });
        if (!served) {
          GErrorHandle error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "the page could not be served"));
          webkit_uri_scheme_request_finish_error(request, error.get());
        }
      },
      raw, nullptr);

  if (!impl->options.window_icon_png.empty()) {
    GInputStream* stream = g_memory_input_stream_new_from_data(
        impl->options.window_icon_png.data(), static_cast<gssize>(impl->options.window_icon_png.size()), nullptr);
    GdkPixbuf* icon = gdk_pixbuf_new_from_stream(stream, nullptr, nullptr);
    if (icon) {
      gtk_window_set_default_icon(icon);
      g_object_unref(icon);
    }
    g_object_unref(stream);
  }
  return std::unique_ptr<GtkDesktop>(new GtkDesktop(std::move(impl)));
}

void GtkDesktop::set_page_call_handler(PageCallHandler handler) { impl_->page_call = std::move(handler); }

Window* GtkDesktop::window(std::string_view label) {
  auto found = impl_->windows.find(label);
  return found == impl_->windows.end() ? nullptr : found->second.get();
}

Result<Window*> GtkDesktop::create_window(const WindowSpec& spec) {
  if (window(spec.label)) return fail(AppError::runtime("a window labelled " + spec.label + " exists already"));
  auto created = std::make_unique<GtkWebWindow>(*impl_, spec);
  if (auto built = created->build(); !built) return fail(built.error());
  Window* out = created.get();
  impl_->windows.emplace(spec.label, std::move(created));
  return out;
}

void GtkDesktop::post_to_main(std::function<void()> work) {
  auto* posted = new std::function<void()>(std::move(work));
  if (std::this_thread::get_id() == impl_->main_thread) {
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_posted, posted, delete_posted);
    return;
  }
  // From another thread the work is always queued: before the loop runs, invoking would
  // acquire the idle context and run the work on the calling thread.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, posted, delete_posted);
}

void GtkDesktop::exit(int code) {
  impl_->exit_code = code;
  if (impl_->quitting) return;
  impl_->quitting = true;
  post_to_main([] { gtk_main_quit(); });
}

void GtkDesktop::emit_to(std::string_view window_label, std::string_view event, std::string json_payload) {
  post_to_main(
      [this, label = std::string(window_label), event = std::string(event), payload = std::move(json_payload)] {
        auto found = impl_->windows.find(label);
        if (found != impl_->windows.end()) found->second->emit(event, payload);
      });
}

int GtkDesktop::run() {
  if (!impl_->quitting) gtk_main();
  return impl_->exit_code;
}

void GtkDesktop::evaluate_in_page(std::string_view label, std::string body,
                                  std::function<void(bool, std::string)> done) {
  auto found = impl_->windows.find(label);
  if (found == impl_->windows.end()) return done(false, "no such window");
  auto* callback = new std::function<void(bool, std::string)>(std::move(done));
  webkit_web_view_call_async_javascript_function(
      found->second->view(), body.c_str(), static_cast<gssize>(body.size()), nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(bool, std::string)>> callback(
            static_cast<std::function<void(bool, std::string)>*>(data));
        GError* raw_error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &raw_error);
        GErrorHandle error(raw_error);
        if (!value) return (*callback)(false, error_text(error.get()));
        std::string json = "null";
        if (!jsc_value_is_undefined(value)) {
          GCharHandle text(jsc_value_to_json(value, 0));
          if (text) json = text.get();
        }
        g_object_unref(value);
        (*callback)(true, json);
      },
      callback);
}

bool GtkDesktop::page_loaded(std::string_view label) {
  auto found = impl_->windows.find(label);
  return found != impl_->windows.end() && found->second->loaded();
}

unsigned long GtkDesktop::x11_window_id(std::string_view label) {
  auto found = impl_->windows.find(label);
  return found == impl_->windows.end() ? 0 : found->second->x11_id();
}

}  // namespace tavrin::platform::linux_desktop
