/*
 * Runs the real presence thread and Discord connection against a fake peer on a Unix socket in a
 * temporary folder. Commands go in from the test thread, the worker turns them into frames, and
 * the peer records those for checking. As the work happens on another thread, the tests poll for a
 * status or a frame count instead of expecting it right after a command.
 */
#include "presence/presence_worker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "../discord_ipc/fake_discord_peer.h"
#include "discord_ipc/discord_connection.h"
#include "platform/linux/unix_socket_stream.h"
#include "presence/presence_commands.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace tavrin::presence {
namespace {

using namespace std::chrono_literals;

template <class Condition>
bool eventually(Condition condition) {
  // Gives up after 500 rounds of 10 ms, about 5 s, and returns as soon as the condition holds.
  for (int i = 0; i < 500; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

bool thread_named(const std::string& name) {
  // Each thread of this process has a folder here, and its comm file holds the thread's name.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string comm;
    std::getline(std::ifstream(task.path() / "comm"), comm);
    if (comm == name) return true;
  }
  return false;
}

class PresenceWorkerTest : public ::testing::Test {
 protected:
  std::unique_ptr<ActivityLink> discord_link() {
    std::vector<std::filesystem::path> folders{dir_.path()};
    return std::make_unique<discord_ipc::DiscordConnection>(
        std::make_unique<platform::linux_desktop::UnixSocketConnector>(folders), ::getpid(), 500ms);
  }
  std::filesystem::path socket() const { return dir_.path() / "discord-ipc-0"; }
  static std::size_t count_ops(const std::vector<testing::PeerFrame>& frames, std::uint32_t op) {
    return std::count_if(frames.begin(), frames.end(), [&](const auto& f) { return f.op == op; });
  }

  testing::LogCapture log_;
  testing::TempDir dir_;
};

TEST_F(PresenceWorkerTest, ShowsOnItsOwnThreadAndClearsWhenTheLastSenderGoes) {
  // Declared outside the inner block, so it outlives the presence object and can still receive the
  // clear.
  testing::FakeDiscordPeer peer(socket());
  {
    auto presence = Presence::start(discord_link(), 1700000000);
    ASSERT_TRUE(presence);
    EXPECT_TRUE(eventually([] { return thread_named("jix-presence"); }));
    EXPECT_EQ(presence->status().status, PresenceState::Off);
    set_presence(*presence, {.details = "  On Duty  "});
    ASSERT_TRUE(eventually([&] { return presence->status().status == PresenceState::Showing; }));
  }
  // Checked without polling: the thread must already have ended when the destruction of presence
  // returns.
  EXPECT_FALSE(thread_named("jix-presence"));
  // The handshake comes first, then the activity, the clear and a last frame with op 2. The
  // details arrive trimmed, so cleaning took place before sending.
  ASSERT_TRUE(peer.wait_for_frames(4));
  auto frames = peer.frames();
  EXPECT_NE(frames[1].body.find(R"("details":"On Duty")"), std::string::npos);
  EXPECT_EQ(frames[2].body.find(R"({"args":{"pid":)"), 0u);
  EXPECT_NE(frames[2].body.find(R"("nonce":"jix-clear")"), std::string::npos);
  EXPECT_EQ(frames[3].op, 2u);
}

TEST_F(PresenceWorkerTest, ResendsWhileShownAndReconnectsToARestartedDiscord) {
  // Short intervals let the re-sends and the reconnect happen within a fraction of a second.
  auto presence = Presence::start(discord_link(), 0, {.resend = 200ms, .retry = 200ms, .refresh_limit = 0ms});
  ASSERT_TRUE(presence);
  {
    testing::FakeDiscordPeer first(socket());
    set_presence(*presence, {.details = "On Duty"});
    // The handshake, then the activity and at least two re-sends on the one connection.
    ASSERT_TRUE(eventually([&] { return count_ops(first.frames(), 1) >= 3; }));
    // A single handshake shows that the three or more activity frames shared one connection.
    EXPECT_EQ(count_ops(first.frames(), 0), 1u);
  }
  // Listens on the same path once the first peer is gone. No new command is given, so the worker
  // must notice the loss and show the activity again by itself.
  testing::FakeDiscordPeer second(socket());
  ASSERT_TRUE(eventually([&] { return count_ops(second.frames(), 1) >= 1; }));
  EXPECT_TRUE(eventually([&] { return presence->status().status == PresenceState::Showing; }));
}

TEST_F(PresenceWorkerTest, CommandsWithoutDiscordReportUnavailableAndNeverFail) {
  // No peer listens in the folder, so each attempt to connect fails.
  auto presence = Presence::start(discord_link(), 0);
  ASSERT_TRUE(presence);
  set_presence(*presence, {.details = "On Duty"});
  ASSERT_TRUE(eventually([&] { return presence->status().status == PresenceState::Unavailable; }));
  EXPECT_EQ(presence->status().detail, "Discord isn't open");
  EXPECT_TRUE(log_.contains("rich presence unavailable: Discord isn't open"));
  clear_presence(*presence);
  ASSERT_TRUE(eventually([&] { return presence->status().status == PresenceState::Off; }));
  refresh_presence(*presence);
}

}  // namespace
}  // namespace tavrin::presence
