/*
 * Runs work once after a delay through a one-shot timeout source, which owns the heap copy of the
 * work and deletes it when destroyed.
 */
#include "platform/linux/glib_main_loop_timers.h"

#include <glib.h>

#include "runtime/panic.h"

namespace tavrin::platform::linux_desktop {

void GlibMainLoopTimers::run_after(std::chrono::milliseconds delay, std::function<void()> work) {
  // A negative delay would wrap in the unsigned type: -1 would wait about 49 days, not 0 ms.
  GSource* source = g_timeout_source_new(static_cast<guint>(std::max<std::int64_t>(0, delay.count())));
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        runtime::run_guarded(*static_cast<std::function<void()>*>(data));
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(work)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  // Attaching is safe from any thread.
  g_source_attach(source, nullptr);
  // The context keeps its own reference until the source is removed.
  g_source_unref(source);
}

}  // namespace tavrin::platform::linux_desktop
