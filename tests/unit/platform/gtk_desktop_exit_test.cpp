// exit() ends the program's process with its code: run() never hands control back to a
// caller that would then destroy what worker threads still use.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/linux/gtk_desktop.h"
#include "support/temp_dir.h"
#include "xvfb_server.h"

namespace tavrin::platform::linux_desktop {
namespace {

TEST(GtkDesktopExit, ExitEndsTheProcessWithItsCodeWhileAWorkerStillRuns) {
  auto server = testing::XvfbServer::start(640, 480);
  if (!server) GTEST_SKIP() << "Xvfb did not start";
  // Forked without re-running the test: the child must not start a server of its own.
  GTEST_FLAG_SET(death_test_style, "fast");
  testing::TempDir folder;
  const std::string display = server->display_name();
  EXPECT_EXIT(
      {
        ::setenv("DISPLAY", display.c_str(), 1);
        auto desktop = GtkDesktop::create({folder.path() / "data", "", "", {}});
        if (!desktop) std::_Exit(90);
        // A worker that keeps using state the caller owns, as the program's threads do.
        auto owned = std::make_unique<std::atomic<int>>(0);
        std::thread([counter = owned.get()] {
          for (;;) {
            counter->fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }).detach();
        std::thread([&desktop] { (*desktop)->exit(3); }).detach();
        (*desktop)->run();
        owned.reset();
        std::_Exit(91);  // run() came back
      },
      ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace tavrin::platform::linux_desktop
