// A process killed at any moment while saving leaves settings.json holding either the
// value before that save or the value it was writing, complete and readable.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "config/settings_json.h"
#include "config/store.h"
#include "json/json_text.h"
#include "support/temp_dir.h"

namespace tavrin::config {
namespace {

namespace fs = std::filesystem;

Settings numbered(std::uint64_t n) {
  Settings settings = default_settings();
  settings.behaviour.dismiss_after_ms = n;
  // A long alert list makes each save large enough to be caught half-way.
  for (int i = 0; i < 25; ++i) {
    settings.behaviour.alerts.push_back(
        {"alert-" + std::to_string(i), AlertKind::Punishment, std::string(40, 'v'), true, "1", std::string(100, 's')});
  }
  return settings;
}

// Saves numbered(start), numbered(start + 1), ... and reports each finished number.
[[noreturn]] void save_forever(const platform::Folders& folders, std::uint64_t start, int report_fd) {
  for (std::uint64_t n = start;; ++n) {
    if (!write_json_file(folders, settings_file_name, settings_to_json(numbered(n)))) ::_exit(3);
    if (::write(report_fd, &n, sizeof n) != sizeof n) ::_exit(4);
  }
}

// The last number the child reported, if any.
std::optional<std::uint64_t> last_reported(int fd) {
  std::optional<std::uint64_t> last;
  std::uint64_t n;
  while (::read(fd, &n, sizeof n) == sizeof n) last = n;
  return last;
}

TEST(CrashSafety, SettingsSurviveAKillAtAnyMoment) {
  testing::TempDir dir;
  platform::FixedFolders folders(dir.path() / "roaming", dir.path() / "local");
  const auto target = dir.path() / "roaming" / "app.tavrin.desk" / "settings.json";
  ASSERT_TRUE(write_json_file(folders, settings_file_name, settings_to_json(numbered(0))));

  std::mt19937 random(20261216);
  std::uniform_int_distribution<int> delay_us(0, 8000);
  std::uint64_t on_disk = 0;
  int caught_between = 0;  // rounds where the file held a value the child had not reported yet
  constexpr int rounds = 220;
  for (int round = 1; round <= rounds; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const std::uint64_t start = static_cast<std::uint64_t>(round) * 1'000'000;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      save_forever(folders, start, fds[1]);
    }
    ::close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saver stopped by itself with status " << status;
    const auto reported = last_reported(fds[0]);
    ::close(fds[0]);

    std::ifstream in(target, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    auto settings = read_settings(text);
    ASSERT_TRUE(settings) << "round " << round << ": " << settings.error().display();
    const std::uint64_t value = settings->behaviour.dismiss_after_ms;
    // Either the last finished save or the one under way when the kill came.
    const std::uint64_t before = reported ? *reported : on_disk;
    const std::uint64_t under_way = reported ? *reported + 1 : start;
    ASSERT_TRUE(value == before || value == under_way) << "round " << round << ": " << value;
    ASSERT_EQ(text, json::pretty_text(settings_to_json(numbered(value))).value());
    if (value == under_way) ++caught_between;
    on_disk = value;
  }
  std::cout << "rounds: " << rounds << ", file ahead of the last report: " << caught_between << "\n";
  // Left-over temporary files are harmless: they are never read and the next save of the
  // same number truncates them.
}

}  // namespace
}  // namespace tavrin::config
