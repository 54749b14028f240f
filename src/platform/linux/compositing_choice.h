#pragma once
// Whether the web views composite their layers through OpenGL. Where OpenGL is drawn on
// the processor (no GPU), compositing through it costs more processor time than the name
// reading itself and slows every capture; there the views paint without it. Where a GPU
// draws, compositing stays on.

#include <filesystem>
#include <future>

#include "platform/linux/gl_renderer.h"

namespace tavrin::platform::linux_desktop {

enum class Compositing { Accelerated, Off };

// What the program was asked for: decide by the machine, or one way whatever it has.
enum class CompositingRequest { ByMachine, Accelerated, Off };

Compositing compositing_for(GlRenderer renderer);

// Starts the decision; get() waits for it. Only a machine with a render node needs its
// driver asked, on a thread of its own; everywhere else the answer is ready at once.
std::shared_future<Compositing> choose_compositing(CompositingRequest request,
                                                   const std::filesystem::path& dri_folder = "/dev/dri");

}  // namespace tavrin::platform::linux_desktop
