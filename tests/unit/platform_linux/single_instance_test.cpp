#include "platform/linux/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <sys/wait.h>

#include <cstring>
#include <future>

#include <gtest/gtest.h>

namespace tavrin::platform::linux_desktop {
namespace {

TEST(SingleInstance, ASecondLaunchHandsItsArgumentsToTheFirst) {
  auto first = SingleInstance::acquire("test.single.one", {"/", {"tavrin"}});
  ASSERT_TRUE(first) << first.error().display();
  ASSERT_EQ((*first)->role(), SingleInstance::Role::First);
  auto received = std::make_shared<std::promise<Handover>>();
  ASSERT_TRUE((*first)->listen([received](Handover handover) { received->set_value(std::move(handover)); }));

  auto folder = SingleInstance::runtime_folder("test.single.one");
  ASSERT_TRUE(folder);
  struct stat info {};
  ASSERT_EQ(::stat(folder->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // The second launch runs in another process, as it would in life.
  pid_t child = ::fork();
  if (child == 0) {
    auto second = SingleInstance::acquire("test.single.one", {"/tmp", {"tavrin", "jix://auth?ticket=x", "jix://b"}});
    ::_exit(second && (*second)->role() == SingleInstance::Role::HandedOver ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto future = received->get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  Handover handover = future.get();
  EXPECT_EQ(handover.working_folder, "/tmp");
  EXPECT_EQ(handover.args, (std::vector<std::string>{"tavrin", "jix://auth?ticket=x", "jix://b"}));
}

TEST(SingleInstance, ASocketLeftByADeadInstanceIsReplaced) {
  auto folder = SingleInstance::runtime_folder("test.single.stale");
  ASSERT_TRUE(folder);
  // A bound socket file with nobody behind it, as a killed instance leaves it.
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string path = (*folder / "instance.sock").string();
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  auto first = SingleInstance::acquire("test.single.stale", {"/", {}});
  ASSERT_TRUE(first) << first.error().display();
  EXPECT_EQ((*first)->role(), SingleInstance::Role::First);
}

TEST(SingleInstance, OversizedHandoversAreRefusedBeforeSending) {
  auto first = SingleInstance::acquire("test.single.big", {"/", {}});
  ASSERT_TRUE(first);
  ASSERT_TRUE((*first)->listen([](Handover) {}));
  pid_t child = ::fork();
  if (child == 0) {
    auto second = SingleInstance::acquire("test.single.big", {"/", {std::string(max_handover_bytes + 1, 'a')}});
    ::_exit(second ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace tavrin::platform::linux_desktop
