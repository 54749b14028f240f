#include "lib/setup.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "platform/fake/fake_services.h"
#include "platform/fake/fake_window_host.h"
#include "platform/fake/recording_event_emitter.h"
#include "runtime/blocking_pool.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

// Set when the preload began; the windows' steps wait a little for it.
class Began {
 public:
  void mark() {
    {
      std::lock_guard lock(mutex_);
      began_ = true;
    }
    changed_.notify_all();
  }
  bool within(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, wait, [this] { return began_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool began_ = false;
};

// The models take seconds to load: their preload runs while the windows are made, not
// after them, so that a capture pressed right after a launch waits for the longer of the
// two instead of both.
TEST(Setup, ThePreloadRunsWhileTheWindowsAreMade) {
  const app_config::AppConfig config = app_config::build_context().value();
  testing::TempDir folder;
  platform::FixedFolders folders(folder.path() / "roaming", folder.path() / "local");
  platform::fake::FakeWindowHost windows;
  platform::fake::RecordingEventEmitter events;
  platform::fake::FakeClipboard clipboard;
  platform::fake::FakeUrlOpener opener;
  platform::fake::OfflinePageHttp http;
  runtime::BlockingPool pool;
  App app(config, {windows, events, clipboard, opener, http, folders}, pool);

  Began preload;
  bool began_before_the_panel = false;
  bool began_before_the_overlay = false;
  SetupSteps steps;
  steps.preload_ocr_engine = [&preload](App& running) {
    EXPECT_NE(running.states().app.get(), nullptr);  // its engine cell lives there
    preload.mark();
  };
  steps.create_panel_window = [&](App&) -> Result<void> {
    began_before_the_panel = preload.within(std::chrono::seconds(5));
    return {};
  };
  steps.create_overlay_window = [&](App&) -> Result<void> {
    began_before_the_overlay = preload.within(std::chrono::seconds(5));
    return {};
  };

  ASSERT_TRUE(setup(app, steps).has_value());
  EXPECT_TRUE(began_before_the_panel);
  EXPECT_TRUE(began_before_the_overlay);
  pool.shutdown();
}

}  // namespace
}  // namespace tavrin
