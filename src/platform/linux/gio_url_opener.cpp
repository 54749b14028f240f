/*
 * Opens URLs and paths alike by handing a URI to GIO's default handler. launch() turns a GError
 * into a runtime AppError carrying its text.
 */
#include "platform/linux/gio_url_opener.h"

#include <gio/gio.h>

#include <string>

#include "platform/linux/gobject_handles.h"

namespace tavrin::platform::linux_desktop {
namespace {

Result<void> launch(const std::string& uri) {
  GError* raw = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw)) {
    GErrorHandle error(raw);
    return fail(AppError::runtime(error_text(error.get())));
  }
  return {};
}

}  // namespace

Result<void> GioUrlOpener::open_url(std::string_view url) { return launch(std::string(url)); }

Result<void> GioUrlOpener::open_path(const std::filesystem::path& path) {
  GObjectHandle<GFile> file(g_file_new_for_path(path.c_str()));
  // launch() needs a URI, so the path is converted first; GIO escapes special characters, a space
  // becoming %20.
  GCharHandle uri(g_file_get_uri(file.get()));
  return launch(uri.get());
}

}  // namespace tavrin::platform::linux_desktop
