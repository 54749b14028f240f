/*
 * Shows a tray icon by exporting a StatusNotifierItem object on the session bus and registering it
 * with the desktop's item watcher, with a GtkStatusIcon as fallback while no watcher has it.
 * create_tray_icon builds an SniTrayIcon and calls start(), which exports, tries the running
 * watcher with blocking calls and then watches the watcher's bus name. From then on GLib's main
 * loop drives it: a new watcher gets an asynchronous registration whose success removes the
 * fallback, and a vanished one brings it back. Clicks from both kinds of icon reach the same
 * handler.
 */
#include "platform/linux/sni_tray_icon.h"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <vector>

#include "diagnostics/log.h"
#include "runtime/panic.h"

namespace tavrin::platform::linux_desktop {
namespace {

constexpr std::string_view log_target = "jix_lumiro_lib::tray";
constexpr const char* item_path = "/StatusNotifierItem";
constexpr const char* item_interface = "org.kde.StatusNotifierItem";
constexpr int watcher_timeout_ms = 2000;
constexpr int icon_size = 64;

// GDBus checks incoming calls against this description, so on_method and on_property see only what
// is declared here, with the declared types. A property added here needs a branch in on_property.
constexpr const char* item_introspection = R"(<node>
  <interface name='org.kde.StatusNotifierItem'>
    <property name='Category' type='s' access='read'/>
    <property name='Id' type='s' access='read'/>
    <property name='Title' type='s' access='read'/>
    <property name='Status' type='s' access='read'/>
    <property name='WindowId' type='i' access='read'/>
    <property name='IconName' type='s' access='read'/>
    <property name='IconPixmap' type='a(iiay)' access='read'/>
    <property name='ToolTip' type='(sa(iiay)ss)' access='read'/>
    <property name='ItemIsMenu' type='b' access='read'/>
    <method name='Activate'><arg name='x' type='i' direction='in'/><arg name='y' type='i' direction='in'/></method>
    <method name='SecondaryActivate'><arg name='x' type='i' direction='in'/><arg name='y' type='i' direction='in'/></method>
    <method name='ContextMenu'><arg name='x' type='i' direction='in'/><arg name='y' type='i' direction='in'/></method>
    <method name='Scroll'><arg name='delta' type='i' direction='in'/><arg name='orientation' type='s' direction='in'/></method>
    <signal name='NewIcon'/>
    <signal name='NewToolTip'/>
    <signal name='NewStatus'><arg name='status' type='s'/></signal>
  </interface>
</node>)";

struct PixbufUnref {
  void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, PixbufUnref>;

// Gives a 64 by 64 pixbuf with four channels, or null for empty or undecodable data. The stream
// borrows the bytes of `png`, which is enough as the decoding ends before the function returns.
Pixbuf pixbuf_from_png(std::string_view png) {
  if (png.empty()) return nullptr;
  GInputStream* stream = g_memory_input_stream_new_from_data(png.data(), static_cast<gssize>(png.size()), nullptr);
  Pixbuf decoded(gdk_pixbuf_new_from_stream(stream, nullptr, nullptr));
  g_object_unref(stream);
  if (!decoded) return nullptr;
  Pixbuf sized(gdk_pixbuf_scale_simple(decoded.get(), icon_size, icon_size, GDK_INTERP_BILINEAR));
  if (!sized) return nullptr;
  // An image without alpha gets an opaque channel and one with alpha keeps its own; pixmap_variant
  // relies on four bytes per pixel.
  return Pixbuf(gdk_pixbuf_add_alpha(sized.get(), FALSE, 0, 0, 0));
}

// The item protocol's pixmap: width, height and ARGB32 in network byte order.
GVariant* pixmap_variant(GdkPixbuf* pixbuf) {
  // Without a pixbuf the result is an empty array, still valid for the type; the tooltip uses
  // that. The returned variant is floating: whoever takes it in owns it.
  GVariantBuilder pixmaps;
  g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
  if (pixbuf) {
    int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
    int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    std::vector<guchar> argb;
    argb.reserve(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Rows start `stride` bytes apart, which may be more than width * 4. The bytes go from
        // RGBA to ARGB: 10, 20, 30, 255 becomes 255, 10, 20, 30. A 64 by 64 icon makes 16384
        // bytes.
        const guchar* p = pixels + y * stride + x * 4;
        argb.insert(argb.end(), {p[3], p[0], p[1], p[2]});
      }
    }
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    g_variant_builder_add(&pixmaps, "(ii@ay)", width, height, bytes);
  }
  return g_variant_builder_end(&pixmaps);
}

// GTK 3 marks GtkStatusIcon as deprecated; the warnings are silenced for this class only.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

// The older system tray, for desktops without an item watcher.
class StatusIconTray {
 public:
  StatusIconTray(const TrayIconSpec& spec, TrayClickHandler on_click, Pixbuf pixbuf) : on_click_(std::move(on_click)) {
    icon_ = pixbuf ? gtk_status_icon_new_from_pixbuf(pixbuf.get())
                   : gtk_status_icon_new_from_icon_name("application-x-executable");
    gtk_status_icon_set_tooltip_text(icon_, spec.tooltip.c_str());
    gtk_status_icon_set_title(icon_, spec.tooltip.c_str());
    gtk_status_icon_set_name(icon_, spec.id.c_str());
    // The signal carries `this`, so the object must stay at its address while connected.
    handler_ = g_signal_connect(icon_, "button-release-event", G_CALLBACK(&StatusIconTray::on_release), this);
  }
  ~StatusIconTray() {
    // Disconnect first: the unref may not be the last one, and a later click would then reach a
    // destroyed object.
    g_signal_handler_disconnect(icon_, handler_);
    g_object_unref(icon_);
  }
  StatusIconTray(const StatusIconTray&) = delete;
  StatusIconTray& operator=(const StatusIconTray&) = delete;

  // Whether a system tray holds the icon.
  bool embedded() const { return gtk_status_icon_is_embedded(icon_) != FALSE; }

 private:
  static gboolean on_release(GtkStatusIcon* icon, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<StatusIconTray*>(data);
    GdkRectangle area{};
    // The pointer position as an empty rectangle serves when the geometry is not known; otherwise
    // the icon's own rectangle replaces it.
    TrayIconClick click{{event->x_root, event->y_root, 0, 0}, false};
    if (gtk_status_icon_get_geometry(icon, nullptr, &area, nullptr)) {
      click.icon = {static_cast<double>(area.x), static_cast<double>(area.y), static_cast<double>(area.width),
                    static_cast<double>(area.height)};
    }
    runtime::run_guarded([&] { self->on_click_(click); });
    return TRUE;
  }

  TrayClickHandler on_click_;
  GtkStatusIcon* icon_ = nullptr;
  gulong handler_ = 0;
};

G_GNUC_END_IGNORE_DEPRECATIONS

// The item stays exported for the program's whole run; what changes is which watcher,
// if any, has it. While none has, the system tray's icon stands in.
class SniTrayIcon final : public TrayIcon {
 public:
  SniTrayIcon(TrayIconSpec spec, TrayClickHandler on_click)
      : spec_(std::move(spec)), on_click_(std::move(on_click)), pixbuf_(pixbuf_from_png(spec_.icon_png)) {}

  ~SniTrayIcon() override {
    // Cancelling comes first: a registration still under way then ends with G_IO_ERROR_CANCELLED,
    // and its callback, which may run after this object is gone, leaves `self` alone. The
    // connection goes last, as the export is withdrawn through it. Zero or null marks what start()
    // did not reach.
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
    if (watch_) g_bus_unwatch_name(watch_);
    if (registration_) g_dbus_connection_unregister_object(connection_, registration_);
    if (name_owner_) g_bus_unown_name(name_owner_);
    if (node_) g_dbus_node_info_unref(node_);
    if (connection_) g_object_unref(connection_);
  }

  // Exports the item, registers it with the watcher that runs now, if any, and watches
  // for watchers to come. Without a session bus there is only the system tray.
  void start() {
    auto exported = export_item();
    if (!exported) {
      use_system_tray(exported.error().log_text());
      return;
    }
    auto registered = register_with_current_watcher();
    if (!registered) use_system_tray(registered.error().log_text());
    // The first report comes later from the main loop. If it only repeats what the blocking
    // attempt found, the callbacks return early: the owner is already known, or there is none and
    // the system tray is in use.
    watch_ = g_bus_watch_name_on_connection(connection_, watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                            &SniTrayIcon::on_watcher_appeared, &SniTrayIcon::on_watcher_vanished, this,
                                            nullptr);
  }

  bool shown() const override { return !watcher_owner_.empty() || (system_tray_ && system_tray_->embedded()); }

 private:
  static constexpr const char* watcher_name = "org.kde.StatusNotifierWatcher";
  static constexpr const char* watcher_path = "/StatusNotifierWatcher";

  static Result<void> failure(const std::string& what, GError* error) {
    std::string text = what + (error ? std::string(": ") + error->message : "");
    if (error) g_error_free(error);
    return fail(AppError::runtime(text));
  }

  Result<void> export_item() {
    GError* error = nullptr;
    connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!connection_) return failure("no session bus", error);
    node_ = g_dbus_node_info_new_for_xml(item_introspection, &error);
    if (!node_) return failure("item description", error);
    static const GDBusInterfaceVTable vtable{&SniTrayIcon::on_method, &SniTrayIcon::on_property, nullptr, {}};
    // `this` becomes the callbacks' data, so the export must be withdrawn before the object is
    // destroyed.
    registration_ =
        g_dbus_connection_register_object(connection_, item_path, node_->interfaces[0], &vtable, this, nullptr, &error);
    if (!registration_) return failure("item export", error);
    // The process id keeps the names of several processes apart: process 4242 takes
    // org.kde.StatusNotifierItem-4242-1.
    bus_name_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
    name_owner_ = g_bus_own_name_on_connection(connection_, bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr,
                                               nullptr, nullptr, nullptr);
    return {};
  }

  GVariant* registration_arguments() const { return g_variant_new("(s)", bus_name_.c_str()); }

  // At start, so that the choice of tray is made before the set-up goes on.
  Result<void> register_with_current_watcher() {
    GError* error = nullptr;
    // Asks the bus who owns the watcher's name, which gives a unique name such as :1.42. The
    // registration then goes to exactly that connection, and on_watcher_appeared can compare it.
    // Each of the two calls may block for 2000 ms.
    GVariant* owner = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "GetNameOwner",
                                                  g_variant_new("(s)", watcher_name), G_VARIANT_TYPE("(s)"),
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, watcher_timeout_ms, nullptr, &error);
    if (!owner) return failure("no item watcher", error);
    const gchar* unique_name = nullptr;
    // `&s` borrows the text from `owner`, so it is copied before the unref.
    g_variant_get(owner, "(&s)", &unique_name);
    std::string watcher(unique_name);
    g_variant_unref(owner);
    GVariant* reply = g_dbus_connection_call_sync(connection_, watcher.c_str(), watcher_path, watcher_name,
                                                  "RegisterStatusNotifierItem", registration_arguments(), nullptr,
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, watcher_timeout_ms, nullptr, &error);
    if (!reply) return failure("no item watcher", error);
    g_variant_unref(reply);
    watcher_owner_ = std::move(watcher);
    return {};
  }

  void use_system_tray(const std::string& why) {
    if (system_tray_) return;
    diagnostics::info(log_target, "tray icon falls back to the system tray: " + why);
    // Decoded again, because StatusIconTray takes its pixbuf over while the item keeps pixbuf_ for
    // later IconPixmap reads.
    system_tray_ = std::make_unique<StatusIconTray>(spec_, on_click_, pixbuf_from_png(spec_.icon_png));
  }

  static void on_watcher_appeared(GDBusConnection* connection, const gchar*, const gchar* owner, gpointer data) {
    auto* self = static_cast<SniTrayIcon*>(data);
    // The first report names the watcher registered with at start.
    if (self->watcher_owner_ == owner) return;
    struct Pending {
      SniTrayIcon* self;
      std::string watcher;
    };
    // Asynchronous, as this runs in the main loop. `owner` is valid only during the callback, so
    // Pending holds a copy; watcher_owner_ and the fallback change only after the watcher has
    // accepted the item.
    g_dbus_connection_call(
        connection, owner, watcher_path, watcher_name, "RegisterStatusNotifierItem", self->registration_arguments(),
        nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, watcher_timeout_ms, self->cancellable_,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
          GError* error = nullptr;
          GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
          if (!reply) {
            // A cancelled call means the icon is gone.
            if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
              diagnostics::warn(log_target,
                                std::string("tray icon not registered with the item watcher: ") + error->message);
            }
            g_error_free(error);
            return;
          }
          g_variant_unref(reply);
          runtime::run_guarded([&] { pending->self->registered_with(pending->watcher); });
        },
        new Pending{self, owner});
  }

  static void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer data) {
    auto* self = static_cast<SniTrayIcon*>(data);
    // Empty means that the fallback is already up: since the start, or because no registration has
    // succeeded since the last watcher went.
    if (self->watcher_owner_.empty()) return;
    self->watcher_owner_.clear();
    runtime::run_guarded([&] { self->use_system_tray("the item watcher has gone"); });
  }

  void registered_with(const std::string& watcher) {
    watcher_owner_ = watcher;
    system_tray_.reset();
    diagnostics::info(log_target, "tray icon registered with the item watcher");
  }

  static void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<SniTrayIcon*>(data);
    std::string_view name = method;
    // These three take two integers. Scroll has other argument types, so it must not reach this
    // g_variant_get; it is only acknowledged.
    if (name == "Activate" || name == "SecondaryActivate" || name == "ContextMenu") {
      gint32 x = 0, y = 0;
      g_variant_get(parameters, "(ii)", &x, &y);
      TrayIconClick click{{static_cast<double>(x), static_cast<double>(y), 0, 0}, true};
      runtime::run_guarded([&] { self->on_click_(click); });
    }
    // Each call gets its one reply here, after the handler has returned.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  static GVariant* on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                               GError**, gpointer data) {
    auto* self = static_cast<SniTrayIcon*>(data);
    std::string_view name = property;
    if (name == "Category") return g_variant_new_string("ApplicationStatus");
    if (name == "Id") return g_variant_new_string(self->spec_.id.c_str());
    if (name == "Title") return g_variant_new_string(self->spec_.tooltip.c_str());
    if (name == "Status") return g_variant_new_string("Active");
    if (name == "WindowId") return g_variant_new_int32(0);
    if (name == "IconName") return g_variant_new_string("");
    if (name == "IconPixmap") return pixmap_variant(self->pixbuf_.get());
    if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
    if (name == "ToolTip") {
      return g_variant_new("(s@a(iiay)ss)", "", pixmap_variant(nullptr), self->spec_.tooltip.c_str(), "");
    }
    return nullptr;
  }

  TrayIconSpec spec_;
  TrayClickHandler on_click_;
  // Built from spec_.icon_png in the constructor, so spec_ must stay declared before it.
  Pixbuf pixbuf_;
  GDBusConnection* connection_ = nullptr;
  GDBusNodeInfo* node_ = nullptr;
  guint registration_ = 0;
  guint name_owner_ = 0;
  guint watch_ = 0;
  GCancellable* cancellable_ = g_cancellable_new();
  std::string bus_name_;
  // The unique bus name of the watcher that has the item; empty while none has.
  std::string watcher_owner_;
  // After start(), this is set exactly when watcher_owner_ is empty.
  std::unique_ptr<StatusIconTray> system_tray_;
};

}  // namespace

Result<std::unique_ptr<TrayIcon>> create_tray_icon(const TrayIconSpec& spec, TrayClickHandler on_click) {
  // The object is on the heap before start() hands its address to GLib, and moving the unique_ptr
  // does not change that address. Having no tray at all still counts as success; shown() tells
  // whether a watcher or a system tray has the icon.
  auto icon = std::make_unique<SniTrayIcon>(spec, std::move(on_click));
  icon->start();
  return std::unique_ptr<TrayIcon>(std::move(icon));
}

}  // namespace tavrin::platform::linux_desktop
