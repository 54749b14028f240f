/*
 * Checks how a machine's graphics setup is turned into a choice between accelerated compositing
 * and none. Tables of cases cover telling software renderers by their GL renderer text, finding a
 * render node in a folder of DRM devices, and following a request when that folder is empty. The
 * folder is passed in as a path, so temporary folders take the place of the real one and the
 * results do not depend on the machine. The EGL test is the exception: it looks at the real device
 * folder and driver, and skips where it finds a GPU or no driver.
 */
#include "platform/linux/compositing_choice.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/linux/gl_renderer.h"
#include "support/temp_dir.h"

namespace tavrin::platform::linux_desktop {
namespace {

struct RendererCase {
  std::string name;
  std::string gl_renderer;
  bool software;

  // gtest finds PrintTo by argument-dependent lookup. Without it, a failure report would show the
  // struct's raw bytes.
  friend void PrintTo(const RendererCase& c, std::ostream* out) { *out << c.name; }
};

class SoftwareRenderer : public ::testing::TestWithParam<RendererCase> {};

TEST_P(SoftwareRenderer, IsToldApartFromAGpu) {
  EXPECT_EQ(is_software_renderer(GetParam().gl_renderer), GetParam().software) << GetParam().gl_renderer;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoftwareRenderer,
    ::testing::Values(RendererCase{"llvmpipe", "llvmpipe (LLVM 15.0.6, 256 bits)", true},
                      RendererCase{"softpipe", "softpipe", true},
                      RendererCase{"classic_swrast", "Software Rasterizer", true},
                      // Mesa's GPU drivers name the LLVM they compile shaders with.
                      RendererCase{"radeonsi", "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)",
                                   false},
                      RendererCase{"iris", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                      RendererCase{"nvidia", "NVIDIA GeForce GTX 1080/PCIe/SSE2", false}),
    [](const auto& info) { return info.param.name; });

struct DriFolderCase {
  std::string name;
  std::vector<std::string> entries;
  bool render_node;

  friend void PrintTo(const DriFolderCase& c, std::ostream* out) { *out << c.name; }
};

class RenderNode : public ::testing::TestWithParam<DriFolderCase> {};

TEST_P(RenderNode, IsFoundAmongTheDrmDevices) {
  tavrin::testing::TempDir folder;
  // The entries are ordinary files holding a newline, not device nodes, so the expected answers
  // rest on names alone: card0 gives no render node, renderD128 or renderD129 gives one.
  for (const std::string& entry : GetParam().entries) std::ofstream(folder.path() / entry).put('\n');
  EXPECT_EQ(has_render_node(folder.path()), GetParam().render_node);
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderNode,
                         ::testing::Values(DriFolderCase{"empty", {}, false},
                                           DriFolderCase{"display_only", {"card0"}, false},
                                           DriFolderCase{"gpu", {"card0", "renderD128"}, true},
                                           DriFolderCase{"render_node_only", {"renderD129"}, true}),
                         [](const auto& info) { return info.param.name; });

TEST(RenderNode, AMissingFolderHasNone) { EXPECT_FALSE(has_render_node("/nonexistent/dri")); }

struct ChoiceCase {
  std::string name;
  CompositingRequest request;
  Compositing expected;

  friend void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }
};

class CompositingWithoutGpu : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(CompositingWithoutGpu, FollowsTheRequest) {
  tavrin::testing::TempDir no_gpu;
  EXPECT_EQ(choose_compositing(GetParam().request, no_gpu.path()).get(), GetParam().expected);
}

// With no render node to find, ByMachine must come out as Off, while an explicit Accelerated still
// has to win over the missing GPU. Case names become part of the test name, so they may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompositingWithoutGpu,
    ::testing::Values(ChoiceCase{"by_machine_is_off", CompositingRequest::ByMachine, Compositing::Off},
                      ChoiceCase{"forced_on", CompositingRequest::Accelerated, Compositing::Accelerated},
                      ChoiceCase{"forced_off", CompositingRequest::Off, Compositing::Off}),
    [](const auto& info) { return info.param.name; });

TEST(CompositingFor, StaysOnWhereAGpuDraws) {
  EXPECT_EQ(compositing_for(GlRenderer::Hardware), Compositing::Accelerated);
  EXPECT_EQ(compositing_for(GlRenderer::Software), Compositing::Off);
}

// Without a GPU, the name Mesa's driver gives itself is one the list knows.
TEST(EglRenderer, WithoutARenderNodeIsASoftwareOne) {
  // With a render node present the driver may name real hardware, so the expectation below holds
  // only without one.
  if (has_render_node("/dev/dri")) GTEST_SKIP() << "this machine has a GPU";
  auto renderer = egl_renderer_text();
  if (!renderer) GTEST_SKIP() << "no EGL driver on this machine";
  EXPECT_TRUE(is_software_renderer(*renderer)) << *renderer;
}

}  // namespace
}  // namespace tavrin::platform::linux_desktop
