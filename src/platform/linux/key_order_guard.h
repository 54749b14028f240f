#pragma once
// Keeps a web view's pointer presses behind the keys typed before them. WebKit hands key
// events to its web process one at a time, each after the page has handled the one before,
// while pointer events go straight on: when the page is slow, a click typed right after a
// word acted before the word's last keys arrived (a reason sent short, the end of a name
// typed into the next field). A button press or release that comes while key presses are
// still on their way is held, and handed to the view once the page has seen every one of
// them (it counts them in the bridge script), or after at most `kMaxHoldMs`. Keys typed
// while a press is held wait behind it, so everything reaches the page in the order typed.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <memory>

#include "platform/linux/gobject_handles.h"

namespace tavrin::platform::linux_desktop {

struct GdkEventFree {
  void operator()(GdkEvent* event) const {
    if (event) gdk_event_free(event);
  }
};
using GdkEventHandle = std::unique_ptr<GdkEvent, GdkEventFree>;

class KeyOrderGuard {
 public:
  static constexpr size_t kRememberedKeys = 64;
  static constexpr guint kPollMs = 8;
  static constexpr gint64 kMaxHoldMs = 1000;

  // `view` outlives this.
  explicit KeyOrderGuard(WebKitWebView* view);
  ~KeyOrderGuard();
  KeyOrderGuard(const KeyOrderGuard&) = delete;
  KeyOrderGuard& operator=(const KeyOrderGuard&) = delete;

  // A new document starts counting from nothing.
  void page_started();

 private:
  static gboolean on_key(GtkWidget* view, GdkEventKey* event, gpointer data);
  static gboolean on_button(GtkWidget* view, GdkEventButton* event, gpointer data);
  static gboolean on_poll(gpointer data);
  static void on_count(GObject* view, GAsyncResult* result, gpointer data);

  bool hold(GdkEvent* event);
  void ask_page();
  // Hands the held events to the view in order, up to a press that has keys to wait for.
  void release_held();
  // Hands every held event to the view at once (no page to wait for, or waited too long).
  void release_all();

  struct KeySignature {
    GdkEventType type;
    guint32 time;
    guint16 keycode;
    bool operator==(const KeySignature&) const = default;
  };

  WebKitWebView* view_;
  std::deque<KeySignature> passed_;  // the latest keys handed to the view
  GObjectHandle<GCancellable> cancellable_;
  std::deque<GdkEventHandle> held_;
  gint64 holding_since_us_ = 0;
  guint poll_ = 0;
  bool asking_ = false;
  bool replaying_ = false;
  long long sent_ = 0;  // key presses handed to the view since its page started
  long long seen_ = 0;  // of those, the presses the page has reported
};

}  // namespace tavrin::platform::linux_desktop
