#pragma once
// What draws OpenGL on this machine: a graphics processor, or the processor itself (Mesa's
// llvmpipe and its kin, as on machines and virtual machines without a GPU).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::platform::linux_desktop {

enum class GlRenderer { Hardware, Software };

// Whether the folder of DRM devices holds a render node (renderD128, ...): without one no
// GPU is reachable and Mesa draws on the processor.
bool has_render_node(const std::filesystem::path& dri_folder);

// Whether a GL_RENDERER text names one of Mesa's software rasterisers.
bool is_software_renderer(std::string_view gl_renderer);

// The GL_RENDERER text of an OpenGL ES context made through EGL without a window; none
// when EGL cannot make one. Loads the GL driver, so it costs tens of milliseconds: only
// for machines that have a render node.
std::optional<std::string> egl_renderer_text();

// Software without a render node; with one, what the driver itself says (a driver that
// cannot be asked counts as hardware, WebKit's own default).
GlRenderer probe_gl_renderer(const std::filesystem::path& dri_folder = "/dev/dri");

}  // namespace tavrin::platform::linux_desktop
