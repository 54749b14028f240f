/*
 * Sends notifications over D-Bus as a chain of callbacks. show() connects if needed and asks for
 * the server's capabilities once per connection; capabilities_done stores the answer and sends the
 * notification; notify_done reads its id and starts the timer that closes it. A heap-allocated
 * Pending travels through the chain as the callback data, and each step takes ownership back
 * before doing anything else. Requests and timers share the Shared state, so it outlives the
 * notifier while any of them remain.
 */
#include "platform/linux/dbus_notifier.h"

#include "platform/linux/glib_handles.h"
#include "runtime/panic.h"

namespace tavrin::platform::linux_desktop {
namespace {

constexpr const char* service_name = "org.freedesktop.Notifications";
constexpr const char* object_path = "/org/freedesktop/Notifications";
constexpr const char* interface_name = "org.freedesktop.Notifications";

}  // namespace

struct DbusNotifier::Shared {
  Options options;
  GObjectPtr<GDBusConnection> connection;
  // Whether the server reads markup in bodies; unknown until it has told us.
  std::optional<bool> body_markup;

  // The bus connection, made on first use and again after it closed.
  GDBusConnection* bus(std::string& error) {
    // A live connection is reused. Otherwise the lookup and the connection below are synchronous
    // and block the caller.
    if (connection && !g_dbus_connection_is_closed(connection.get())) return connection.get();
    connection.reset();
    // The next connection may reach a different server, so what the last one said about markup no
    // longer counts.
    body_markup.reset();
    GError* raw = nullptr;
    GCharPtr address(options.bus_address ? g_strdup(options.bus_address->c_str())
                                         : g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    if (!address) {
      error = error_text(GErrorPtr(raw).get());
      return nullptr;
    }
    auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    // The message-bus flag makes GDBus introduce itself to the bus with Hello, which a bus
    // requires before it passes on other calls.
    connection.reset(g_dbus_connection_new_for_address_sync(address.get(), flags, nullptr, nullptr, &raw));
    if (!connection) error = error_text(GErrorPtr(raw).get());
    return connection.get();
  }
};

namespace {

using Shared = DbusNotifier::Shared;

// One notification on its way to the server, with all that the later callbacks need to finish or
// to report failure.
struct Pending {
  std::shared_ptr<Shared> shared;
  DesktopNotification notification;
  std::function<void(std::string)> on_failure;

  void fail(std::string text) {
    // The handler is emptied before it is called, so a request reports failure at most once. An
    // empty handler is allowed.
    if (on_failure) std::exchange(on_failure, nullptr)(std::move(text));
  }
};

struct CloseTimer {
  std::shared_ptr<Shared> shared;
  guint32 id;
};

gboolean close_notification(gpointer data) {
  runtime::run_guarded([&] {
    auto* timer = static_cast<CloseTimer*>(data);
    // By now the connection may have closed; then there is nothing to send. No callback is given
    // for the reply, so a notification the user has already dismissed causes no report.
    if (timer->shared->connection && !g_dbus_connection_is_closed(timer->shared->connection.get())) {
      g_dbus_connection_call(timer->shared->connection.get(), service_name, object_path, interface_name,
                             "CloseNotification", g_variant_new("(u)", timer->id), nullptr, G_DBUS_CALL_FLAGS_NONE,
                             static_cast<int>(timer->shared->options.call_timeout.count()), nullptr, nullptr, nullptr);
    }
  });
  // Removes the source after one run, which also frees the CloseTimer through the destroy function
  // set in schedule_close.
  return G_SOURCE_REMOVE;
}

void schedule_close(std::shared_ptr<Shared> shared, guint32 id, std::chrono::milliseconds after) {
  GSource* source = g_timeout_source_new(static_cast<guint>(after.count()));
  g_source_set_callback(source, close_notification, new CloseTimer{std::move(shared), id},
                        [](gpointer data) { delete static_cast<CloseTimer*>(data); });
  // Attaches to the calling thread's default context, where the D-Bus reply was also delivered.
  // g_timeout_add would use the global context instead.
  GMainContext* context = g_main_context_ref_thread_default();
  g_source_attach(source, context);
  g_main_context_unref(context);
  // The context holds its own reference to the source, so this one can go.
  g_source_unref(source);
}

void notify_done(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes back the Pending released in send_notify, so it is freed on success and failure alike.
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  runtime::run_guarded([&] {
    GError* raw = nullptr;
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
    if (!reply) return pending->fail(error_text(GErrorPtr(raw).get()));
    guint32 id = 0;
    g_variant_get(reply.get(), "(u)", &id);
    schedule_close(pending->shared, id, pending->notification.display_time);
  });
}

void send_notify(std::unique_ptr<Pending> pending) {
  Shared& shared = *pending->shared;
  std::string body = pending->notification.body;
  // A server that reads markup would take "&" or "<" in the text as syntax, so they are escaped.
  // For other servers escaping would show up literally, so the body goes as it is.
  if (shared.body_markup.value_or(false)) body = GCharPtr(g_markup_escape_text(body.c_str(), -1)).get();

  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(shared.options.desktop_entry.c_str()));
  // In order: application name, 0 to replace no earlier notification, no icon, summary, body, no
  // actions, the hints, and -1 to leave expiry to the server. The close timer applies the display
  // time separately.
  GVariant* arguments = g_variant_new("(susssasa{sv}i)", shared.options.app_name.c_str(), 0u, "",
                                      pending->notification.summary.c_str(), body.c_str(), nullptr, &hints, -1);
  GDBusConnection* connection = shared.connection.get();
  // With NO_AUTO_START the bus does not launch a notification service that is not running; the
  // call fails and the error reaches on_failure. The call takes over the floating arguments.
  g_dbus_connection_call(connection, service_name, object_path, interface_name, "Notify", arguments,
                         G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                         static_cast<int>(shared.options.call_timeout.count()), nullptr, notify_done,
                         pending.release());
}

void capabilities_done(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  runtime::run_guarded([&] {
    GError* raw = nullptr;
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
    if (!reply) return pending->fail(error_text(GErrorPtr(raw).get()));
    bool markup = false;
    GVariantIter* capabilities = nullptr;
    const gchar* capability = nullptr;
    g_variant_get(reply.get(), "(as)", &capabilities);
    // The strings are borrowed from the reply and need no freeing; the iterator does.
    while (g_variant_iter_loop(capabilities, "&s", &capability))
      markup = markup || g_strcmp0(capability, "body-markup") == 0;
    g_variant_iter_free(capabilities);
    // Stored before sending, because send_notify reads it to decide on escaping, and later show()
    // calls then skip this query.
    pending->shared->body_markup = markup;
    send_notify(std::move(pending));
  });
}

}  // namespace

DbusNotifier::DbusNotifier(Options options) : shared_(std::make_shared<Shared>()) {
  shared_->options = std::move(options);
}

DbusNotifier::~DbusNotifier() = default;

void DbusNotifier::show(DesktopNotification notification, std::function<void(std::string error)> on_failure) {
  auto pending = std::make_unique<Pending>(Pending{shared_, std::move(notification), std::move(on_failure)});
  std::string error;
  GDBusConnection* connection = shared_->bus(error);
  if (!connection) return pending->fail(error);
  // Tests whether the answer is known, not whether it is yes: a stored false also goes straight to
  // sending.
  if (shared_->body_markup) return send_notify(std::move(pending));
  g_dbus_connection_call(connection, service_name, object_path, interface_name, "GetCapabilities", nullptr,
                         G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                         static_cast<int>(shared_->options.call_timeout.count()), nullptr, capabilities_done,
                         pending.release());
}

}  // namespace tavrin::platform::linux_desktop
