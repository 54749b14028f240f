#pragma once
// Owning handles for GLib and GObject values, so that nothing is unreffed by hand.

#include <glib-object.h>
#include <glib.h>

#include <memory>
#include <string>

namespace tavrin::platform::linux_desktop {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};
template <class T>
using GObjectHandle = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
  void operator()(GError* error) const {
    if (error) g_error_free(error);
  }
};
using GErrorHandle = std::unique_ptr<GError, GErrorFree>;

struct GFreeDeleter {
  void operator()(gpointer data) const { g_free(data); }
};
using GCharHandle = std::unique_ptr<gchar, GFreeDeleter>;

inline std::string error_text(const GError* error) {
  return error && error->message ? error->message : "unknown error";
}

}  // namespace tavrin::platform::linux_desktop
