#include "platform/linux/key_order_guard.h"

#include <algorithm>
#include <utility>

namespace tavrin::platform::linux_desktop {

namespace {

// The bridge script counts the page's key presses (every keydown, in the capture phase).
constexpr const char* kCountScript = "window.__TAVRIN__ ? window.__TAVRIN__.keysSeen() : -1";

}  // namespace

KeyOrderGuard::KeyOrderGuard(WebKitWebView* view) : view_(view), cancellable_(g_cancellable_new()) {
  g_signal_connect(view_, "key-press-event", G_CALLBACK(on_key), this);
  g_signal_connect(view_, "key-release-event", G_CALLBACK(on_key), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button), this);
  g_signal_connect(view_, "button-release-event", G_CALLBACK(on_button), this);
}

KeyOrderGuard::~KeyOrderGuard() {
  g_signal_handlers_disconnect_by_data(view_, this);
  g_cancellable_cancel(cancellable_.get());
  if (poll_) g_source_remove(poll_);
}

void KeyOrderGuard::page_started() {
  release_all();
  sent_ = 0;
  seen_ = 0;
}

gboolean KeyOrderGuard::on_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<KeyOrderGuard*>(data);
  // A key the page left unhandled comes back from the view once more, for the window's own
  // shortcuts: it was counted and passed already.
  KeySignature signature{event->type, event->time, event->hardware_keycode};
  if (std::find(self->passed_.begin(), self->passed_.end(), signature) != self->passed_.end()) return FALSE;
  // Behind a held press, keys wait their turn.
  if (!self->replaying_ && !self->held_.empty()) return self->hold(reinterpret_cast<GdkEvent*>(event));
  self->passed_.push_back(signature);
  if (self->passed_.size() > kRememberedKeys) self->passed_.pop_front();
  if (event->type == GDK_KEY_PRESS) self->sent_ += 1;
  return FALSE;  // the view handles it as always
}

gboolean KeyOrderGuard::on_button(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<KeyOrderGuard*>(data);
  if (self->replaying_) return FALSE;
  if (self->held_.empty() && self->seen_ >= self->sent_) return FALSE;
  return self->hold(reinterpret_cast<GdkEvent*>(event));
}

bool KeyOrderGuard::hold(GdkEvent* event) {
  if (held_.empty()) holding_since_us_ = g_get_monotonic_time();
  held_.emplace_back(gdk_event_copy(event));
  ask_page();
  return true;
}

void KeyOrderGuard::ask_page() {
  if (asking_ || poll_) return;
  asking_ = true;
  webkit_web_view_evaluate_javascript(view_, kCountScript, -1, nullptr, nullptr, cancellable_.get(), on_count, this);
}

void KeyOrderGuard::on_count(GObject* view, GAsyncResult* result, gpointer data) {
  GError* raw_error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &raw_error);
  GErrorHandle error(raw_error);
  if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;  // `data` is gone
  auto* self = static_cast<KeyOrderGuard*>(data);
  self->asking_ = false;
  long long seen = -1;
  if (value) {
    if (jsc_value_is_number(value)) seen = static_cast<long long>(jsc_value_to_double(value));
    g_object_unref(value);
  }
  // Without a page to count, or past the longest hold, the pointer goes on; the counts
  // start again level so one lost key press cannot hold every later click.
  bool too_long = g_get_monotonic_time() - self->holding_since_us_ >= kMaxHoldMs * 1000;
  if (seen < 0 || too_long) {
    self->seen_ = self->sent_;
    self->release_all();
    return;
  }
  self->seen_ = seen;
  if (self->seen_ >= self->sent_) {
    self->release_held();
    return;
  }
  self->poll_ = g_timeout_add(kPollMs, on_poll, self);
}

gboolean KeyOrderGuard::on_poll(gpointer data) {
  auto* self = static_cast<KeyOrderGuard*>(data);
  self->poll_ = 0;
  self->ask_page();
  return G_SOURCE_REMOVE;
}

void KeyOrderGuard::release_all() {
  std::deque<GdkEventHandle> events = std::exchange(held_, {});
  replaying_ = true;
  for (auto& event : events) gtk_main_do_event(event.get());
  replaying_ = false;
  seen_ = sent_;
}

void KeyOrderGuard::release_held() {
  replaying_ = true;
  while (!held_.empty()) {
    GdkEventType type = held_.front()->type;
    bool button = type == GDK_BUTTON_PRESS || type == GDK_BUTTON_RELEASE;
    if (button && seen_ < sent_) break;  // keys replayed just now come first
    GdkEventHandle event = std::move(held_.front());
    held_.pop_front();
    gtk_main_do_event(event.get());
  }
  replaying_ = false;
  if (held_.empty()) return;
  holding_since_us_ = g_get_monotonic_time();
  ask_page();
}

}  // namespace tavrin::platform::linux_desktop
