/*
 * Finds out whether OpenGL is drawn by a GPU or by the processor. The probe first looks for a
 * render node, then opens an EGL display without a window, makes a short-lived context and reads
 * the renderer's name. That name is matched against known software renderers. Each EGL object is
 * released in reverse order before the result is returned.
 */
#include "platform/linux/gl_renderer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <array>
#include <cstring>

namespace tavrin::platform::linux_desktop {
namespace {

constexpr unsigned gl_renderer_name = 0x1F01;  // GL_RENDERER
using GetString = const unsigned char* (*)(unsigned);

// Compares whole words of a space-separated list, since a plain search would also match a longer
// name that contains this one. A null list counts as empty.
bool has_extension(const char* list, std::string_view name) {
  std::string_view rest = list ? list : "";
  while (!rest.empty()) {
    auto end = rest.find(' ');
    if (rest.substr(0, end) == name) return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

// A display that needs no window system: Mesa's surfaceless platform, else the first EGL
// device (other vendors' drivers).
EGLDisplay windowless_display() {
  // Asked without a display, EGL lists the client extensions, or returns null where it cannot;
  // has_extension accepts both.
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  auto get_platform_display =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!get_platform_display) return EGL_NO_DISPLAY;
  if (has_extension(client, "EGL_MESA_platform_surfaceless")) {
    return get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  }
  auto query_devices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
  // eglGetProcAddress may return a pointer even for a function that is not supported, so the
  // extension list is checked as well.
  if (!has_extension(client, "EGL_EXT_platform_device") || !query_devices) return EGL_NO_DISPLAY;
  EGLDeviceEXT device = nullptr;
  EGLint count = 0;
  if (!query_devices(1, &device, &count) || count < 1) return EGL_NO_DISPLAY;
  return get_platform_display(EGL_PLATFORM_DEVICE_EXT, device, nullptr);
}

}  // namespace

bool has_render_node(const std::filesystem::path& dri_folder) {
  std::error_code error;
  // Looks for entries such as "renderD128". A missing or unreadable folder sets the error code
  // instead of throwing, and the answer is then false.
  for (std::filesystem::directory_iterator it(dri_folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

bool is_software_renderer(std::string_view gl_renderer) {
  constexpr std::array<std::string_view, 4> software{"llvmpipe", "softpipe", "swrast", "Software Rasterizer"};
  for (std::string_view name : software) {
    // Searches inside the text because drivers add details after the name, as in "llvmpipe (LLVM
    // ...)". Case matters.
    if (gl_renderer.find(name) != std::string_view::npos) return true;
  }
  return false;
}

std::optional<std::string> egl_renderer_text() {
  EGLDisplay display = windowless_display();
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return std::nullopt;
  std::optional<std::string> text;
  const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
  auto get_string = reinterpret_cast<GetString>(eglGetProcAddress("glGetString"));
  // The context below is made with no config and made current with no surface; each needs its own
  // extension.
  if (get_string && has_extension(extensions, "EGL_KHR_surfaceless_context") &&
      has_extension(extensions, "EGL_KHR_no_config_context") && eglBindAPI(EGL_OPENGL_ES_API)) {
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context != EGL_NO_CONTEXT) {
      if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        // glGetString answers only while a context is current, and its text belongs to the driver,
        // so it is copied before the context goes.
        if (const unsigned char* renderer = get_string(gl_renderer_name))
          text = reinterpret_cast<const char*>(renderer);
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      }
      eglDestroyContext(display, context);
    }
  }
  // The probe runs before the web engine makes displays of its own, so nothing else holds this one.
  eglTerminate(display);
  // Drops EGL's state for this thread, which may be the short-lived one started by
  // choose_compositing.
  eglReleaseThread();
  return text;
}

GlRenderer probe_gl_renderer(const std::filesystem::path& dri_folder) {
  if (!has_render_node(dri_folder)) return GlRenderer::Software;
  auto renderer = egl_renderer_text();
  // When no name could be read the answer is Hardware: past the render node check, only a
  // recognised software name gives Software.
  return renderer && is_software_renderer(*renderer) ? GlRenderer::Software : GlRenderer::Hardware;
}

}  // namespace tavrin::platform::linux_desktop
