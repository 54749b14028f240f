/*
 * Checks that one process per id becomes First and that later launches hand it their folder and
 * arguments over a Unix socket. The first instance lives in the test process and must call
 * listen() before a handover can reach its handler; later launches run in forked children that
 * report through their exit code. Other tests prepare obstacles: a foreign folder, a dead socket
 * file, silent connections. The HandoverReceiver test feeds the message format straight to the
 * parser, without a socket.
 */
#include "platform/linux/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>

#include "platform/linux/unix_socket.h"

namespace tavrin::platform::linux_desktop {
namespace {

TEST(SingleInstance, ASecondLaunchHandsItsArgumentsToTheFirst) {
  auto first = SingleInstance::acquire("test.single.one", {"/", {"tavrin"}});
  ASSERT_TRUE(first) << first.error().log_text();
  ASSERT_EQ((*first)->role(), SingleInstance::Role::First);
  // The test thread only waits on the future, so the handler has to run on another thread. The
  // promise is shared because the handler must be copyable.
  auto received = std::make_shared<std::promise<Handover>>();
  ASSERT_TRUE((*first)->listen([received](Handover handover) { received->set_value(std::move(handover)); }));

  auto folder = SingleInstance::runtime_folder("test.single.one");
  ASSERT_TRUE(folder);
  struct stat info {};
  ASSERT_EQ(::stat(folder->c_str(), &info), 0);
  // The mask drops the file type bits. What remains must give access to the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // The second launch runs in another process, as it would in life.
  pid_t child = ::fork();
  if (child == 0) {
    // A failed expectation in the child would not reach the parent, so the exit code carries the
    // result. _exit() also runs no destructors, so the child's copy of the first instance cleans
    // up nothing that the parent still uses.
    auto second = SingleInstance::acquire("test.single.one", {"/tmp", {"tavrin", "jix://auth?ticket=x", "jix://b"}});
    ::_exit(second && (*second)->role() == SingleInstance::Role::HandedOver ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child killed by a signal has no exit code, so WIFEXITED is asked first.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto future = received->get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  Handover handover = future.get();
  EXPECT_EQ(handover.working_folder, "/tmp");
  EXPECT_EQ(handover.args, (std::vector<std::string>{"tavrin", "jix://auth?ticket=x", "jix://b"}));
}

// Without XDG_RUNTIME_DIR the folder is the user's own, not a fixed name in /tmp that
// another user could make first.
TEST(SingleInstance, WithoutARuntimeFolderAnotherUsersTmpFolderIsNoObstacle) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Copied now, since the pointer from getenv() may not outlive the unsetenv() below.
  const std::string saved = runtime ? runtime : "";
  ::unsetenv("XDG_RUNTIME_DIR");
  const std::filesystem::path squatted = "/tmp/test.single.squatted-" + std::to_string(::getuid());
  std::filesystem::remove_all(squatted);
  ASSERT_EQ(::mkdir(squatted.c_str(), 0700), 0);
  // Giving a folder to another user needs root rights; without them the test stops here.
  ASSERT_EQ(::chown(squatted.c_str(), 65534, 65534), 0);

  auto folder = SingleInstance::runtime_folder("test.single.squatted");
  auto first = SingleInstance::acquire("test.single.squatted", {"/", {}});
  // The folder and the variable are put back before the assertions, because a failed ASSERT
  // returns at once and would leave both changed for later tests.
  std::filesystem::remove_all(squatted);
  ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);

  ASSERT_TRUE(folder) << folder.error().log_text();
  // XDG_CACHE_HOME must be set where the tests run, as a path cannot be made from a null pointer.
  EXPECT_EQ(*folder, std::filesystem::path(std::getenv("XDG_CACHE_HOME")) / "test.single.squatted");
  struct stat info {};
  ASSERT_EQ(::stat(folder->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_TRUE(first) << first.error().log_text();
  EXPECT_EQ((*first)->role(), SingleInstance::Role::First);
}

TEST(SingleInstance, ASocketLeftByADeadInstanceIsReplaced) {
  auto folder = SingleInstance::runtime_folder("test.single.stale");
  ASSERT_TRUE(folder);
  // A bound socket file with nobody behind it, as a killed instance leaves it.
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string path = (*folder / "instance.sock").string();
  // Copies at most one byte less than the field holds; the address started zeroed, so the path
  // stays terminated.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  // Closing the socket left its file behind. A connection to it is refused, yet the file still
  // blocks a new bind() on that path, so acquire() has to clear it to become First.
  auto first = SingleInstance::acquire("test.single.stale", {"/", {}});
  ASSERT_TRUE(first) << first.error().log_text();
  EXPECT_EQ((*first)->role(), SingleInstance::Role::First);
}

TEST(SingleInstance, OversizedHandoversAreRefusedBeforeSending) {
  auto first = SingleInstance::acquire("test.single.big", {"/", {}});
  ASSERT_TRUE(first);
  ASSERT_TRUE((*first)->listen([](Handover) {}));
  pid_t child = ::fork();
  if (child == 0) {
    // The one argument is already a byte over the limit before any framing. Here success means an
    // error from acquire(), so the exit codes are the other way round.
    auto second = SingleInstance::acquire("test.single.big", {"/", {std::string(max_handover_bytes + 1, 'a')}});
    ::_exit(second ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(SingleInstance, IdleConnectionsDoNotHoldUpALaunch) {
  auto first = SingleInstance::acquire("test.single.idle", {"/", {}});
  ASSERT_TRUE(first) << first.error().log_text();
  auto received = std::make_shared<std::promise<Handover>>();
  ASSERT_TRUE((*first)->listen([received](Handover handover) { received->set_value(std::move(handover)); }));
  auto folder = SingleInstance::runtime_folder("test.single.idle");
  ASSERT_TRUE(folder);
  auto address = socket_address(*folder / "instance.sock");
  ASSERT_TRUE(address);
  // More silent connections than may be on their way at once, one of them stalled mid-length.
  std::vector<int> idle;
  // A connection to a listening Unix socket succeeds as soon as it is queued, before it is
  // accepted. These then send nothing and stay open.
  for (int i = 0; i < 20; ++i) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address), 0);
    idle.push_back(fd);
  }
  // Two of the four length bytes: the receiver cannot yet know how long the message is.
  ASSERT_EQ(::send(idle.back(), "\0\0", 2, 0), 2);

  pid_t child = ::fork();
  if (child == 0) {
    auto second = SingleInstance::acquire("test.single.idle", {"/", {"tavrin", "jix://late"}});
    ::_exit(second && (*second)->role() == SingleInstance::Role::HandedOver ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto future = received->get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(future.get().args, (std::vector<std::string>{"tavrin", "jix://late"}));
  // Closed only now: closing them earlier would free their places and the launch would no longer
  // have to compete with them.
  for (int fd : idle) ::close(fd);
}

// One message for the parser, how it is cut up, and the progress expected when feeding stops.
struct ReceiverCase {
  const char* name;
  std::string bytes;  // what arrives, in pieces of `piece` bytes
  std::size_t piece;
  HandoverReceiver::Progress last;
};

// Puts the body's length in front as four bytes, highest first: 5 bytes give 00 00 00 05, and 300
// would give 00 00 01 2c.
std::string framed(std::string body) {
  std::string out;
  for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<char>((body.size() >> shift) & 0xff));
  return out + body;
}

TEST(HandoverReceiver, CollectsAMessageInAnyPiecesAndRefusesMalformedOnes) {
  const std::string launch = *encode_handover({"/home", {"tavrin", "jix://a"}});
  // The extra byte must come in the same piece as the message, or the receiver would be Complete
  // before seeing it. With the oversized length, pieces of 4 deliver the length alone first, so it
  // can be refused before any body arrives.
  const ReceiverCase cases[] = {
      {"whole", launch, launch.size(), HandoverReceiver::Progress::Complete},
      {"a byte at a time", launch, 1, HandoverReceiver::Progress::Complete},
      {"half of it", launch.substr(0, launch.size() / 2), 3, HandoverReceiver::Progress::Partial},
      {"more than announced", launch + "x", launch.size() + 1, HandoverReceiver::Progress::Invalid},
      {"length zero", std::string(4, '\0'), 4, HandoverReceiver::Progress::Invalid},
      {"length over the limit", framed(std::string(max_handover_bytes + 1, ' ')), 4,
       HandoverReceiver::Progress::Invalid},
      {"not JSON", framed("{nope"), 64, HandoverReceiver::Progress::Invalid},
      {"arguments not texts", framed(R"({"cwd":"/","args":[1]})"), 64, HandoverReceiver::Progress::Invalid},
  };
  for (const auto& c : cases) {
    HandoverReceiver receiver;
    auto progress = HandoverReceiver::Progress::Partial;
    // Feeding stops at the first answer other than Partial. substr() shortens the last piece, so a
    // piece size may exceed what is left; the half message simply runs out and stays Partial.
    for (std::size_t at = 0; at < c.bytes.size() && progress == HandoverReceiver::Progress::Partial; at += c.piece) {
      progress = receiver.add(std::string_view(c.bytes).substr(at, c.piece));
    }
    EXPECT_EQ(progress, c.last) << c.name;
  }
  // The table checks progress only; this fresh receiver shows that the folder and arguments
  // survive encoding and parsing.
  HandoverReceiver receiver;
  ASSERT_EQ(receiver.add(launch), HandoverReceiver::Progress::Complete);
  EXPECT_EQ(receiver.handover()->working_folder, "/home");
  EXPECT_EQ(receiver.handover()->args, (std::vector<std::string>{"tavrin", "jix://a"}));
}

}  // namespace
}  // namespace tavrin::platform::linux_desktop
