/*
 * Settles the compositing mode from the request, then the render node, then the driver, stopping
 * at the first that decides. Answers known at once are wrapped in a finished future, so callers
 * wait on both kinds alike.
 */
#include "platform/linux/compositing_choice.h"

#include <system_error>

namespace tavrin::platform::linux_desktop {
namespace {

std::shared_future<Compositing> ready(Compositing compositing) {
  std::promise<Compositing> promise;
  promise.set_value(compositing);
  return promise.get_future().share();
}

}  // namespace

Compositing compositing_for(GlRenderer renderer) {
  return renderer == GlRenderer::Software ? Compositing::Off : Compositing::Accelerated;
}

std::shared_future<Compositing> choose_compositing(CompositingRequest request,
                                                   const std::filesystem::path& dri_folder) {
  if (request == CompositingRequest::Accelerated) return ready(Compositing::Accelerated);
  if (request == CompositingRequest::Off) return ready(Compositing::Off);
  if (!has_render_node(dri_folder)) return ready(Compositing::Off);
  try {
    // The folder is captured by copy because the thread may outlive the caller's reference.
    // Destroying the last copy of this future waits for the probe to end.
    return std::async(std::launch::async, [dri_folder] { return compositing_for(probe_gl_renderer(dri_folder)); })
        .share();
  } catch (const std::system_error&) {  // no thread to ask on: the web engine's own default
    return ready(Compositing::Accelerated);
  }
}

}  // namespace tavrin::platform::linux_desktop
