/*
 * Passes made-up times to PageReloadLimit, so a test can cover long spans without waiting.
 */
#include "platform/linux/page_reload_limit.h"

#include <gtest/gtest.h>

namespace tavrin::platform::linux_desktop {
namespace {

using std::chrono::seconds;

TEST(PageReloadLimit, ReloadsAFewEndsThenGivesUpWhileTheyComeFast) {
  PageReloadLimit limit;
  const auto start = PageReloadLimit::Clock::time_point{} + seconds(1000);
  for (int end = 0; end < PageReloadLimit::kMaxReloads; ++end) {
    EXPECT_TRUE(limit.allows_reload(start + seconds(end))) << "end " << end;
  }
  // One end more than the limit, all a second apart, is refused, and so is the next.
  EXPECT_FALSE(limit.allows_reload(start + seconds(PageReloadLimit::kMaxReloads)));
  EXPECT_FALSE(limit.allows_reload(start + seconds(PageReloadLimit::kMaxReloads + 1)));
}

TEST(PageReloadLimit, EndsFurtherApartThanTheWindowAreEachReloaded) {
  PageReloadLimit limit;
  auto at = PageReloadLimit::Clock::time_point{};
  for (int end = 0; end < 3 * PageReloadLimit::kMaxReloads; ++end) {
    // The extra second makes kMaxReloads steps longer than kWindow, so old ends leave the window
    // before the limit is reached.
    at += PageReloadLimit::kWindow / PageReloadLimit::kMaxReloads + seconds(1);
    EXPECT_TRUE(limit.allows_reload(at)) << "end " << end;
  }
}

}  // namespace
}  // namespace tavrin::platform::linux_desktop
