// A process killed at any moment while saving leaves settings.json, keybinds.json and
// history.json each holding either the value before that save or the value it was
// writing, complete and readable; and the next start leaves no temporary file behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <thread>

#include "config/keybinds_json.h"
#include "config/settings_json.h"
#include "config/store.h"
#include "history/history.h"
#include "history/history_json.h"
#include "json/json_text.h"
#include "platform/fake/recording_event_emitter.h"
#include "state/save_keybinds.h"
#include "support/temp_dir.h"

namespace tavrin::config {
namespace {

namespace fs = std::filesystem;

Settings numbered_settings(std::uint64_t n) {
  Settings settings = default_settings();
  settings.behaviour.dismiss_after_ms = n;
  // A long alert list makes each save large enough to be caught half-way.
  for (int i = 0; i < 25; ++i) {
    settings.behaviour.alerts.push_back(
        {"alert-" + std::to_string(i), AlertKind::Punishment, std::string(40, 'v'), true, "1", std::string(100, 's')});
  }
  return settings;
}

Keybinds numbered_keybinds(std::uint64_t n) {
  Keybinds keybinds = default_keybinds();
  keybinds.capture[0].name = std::to_string(n);
  for (int i = 0; i < 60; ++i) {
    keybinds.capture.push_back({"kb_" + std::to_string(i), "CommandOrControl+Shift+F" + std::to_string(i % 12 + 1),
                                false, std::string(40, 'n'), Platform::Any});
  }
  return keybinds;
}

std::vector<HistoryEntry> other_players() {
  std::vector<HistoryEntry> entries;
  for (int i = 0; i < 99; ++i) {
    HistoryEntry entry;
    entry.id = entry.username = "player_" + std::to_string(i);
    entry.display_name = "Player " + std::to_string(i);
    entry.avatar_url = "https://example.invalid/avatar/" + std::to_string(i) + ".png";
    entry.score = 0.5f;
    entry.captures = 1;
    entry.first_seen = entry.last_seen = 1;
    entries.push_back(entry);
  }
  return entries;
}

// Saves one numbered value.
using Saver = std::function<void(std::uint64_t n)>;

// One of the program's writers, as the program calls it.
struct Writer {
  std::string name;
  std::string_view file_name;
  // A saver writing to `folders`, built once per process.
  std::function<Saver(const platform::Folders& folders)> make_saver;
  // The number of the value in a complete file in the pretty form, or none.
  std::function<std::optional<std::uint64_t>(const std::string& text)> number_in;
  // The start-up load of the file.
  std::function<void(const platform::Folders& folders)> load;
  friend std::ostream& operator<<(std::ostream& out, const Writer& w) { return out << w.name; }
};

template <class T>
std::optional<std::uint64_t> number_if_complete(const std::string& text, const Result<T>& value,
                                                const nlohmann::ordered_json& written, std::uint64_t n) {
  if (!value || json::pretty_text(written).value() != text) return std::nullopt;
  return n;
}

std::vector<Writer> writers() {
  return {
      {"Settings", settings_file_name,
       [](const platform::Folders& folders) -> Saver {
         return [&folders](std::uint64_t n) {
           if (!write_json_file(folders, settings_file_name, settings_to_json(numbered_settings(n)))) ::_exit(3);
         };
       },
       [](const std::string& text) -> std::optional<std::uint64_t> {
         auto settings = read_settings(text);
         if (!settings) return std::nullopt;
         const auto n = settings->behaviour.dismiss_after_ms;
         return number_if_complete(text, settings, settings_to_json(numbered_settings(n)), n);
       },
       [](const platform::Folders& folders) {
         load_or_default(folders, settings_file_name, read_settings, default_settings());
       }},
      {"Keybinds", keybinds_file_name,
       [](const platform::Folders& folders) -> Saver {
         auto state = std::make_shared<AppState>(default_settings(), default_keybinds());
         return [&folders, state](std::uint64_t n) {
           if (!save_keybinds(*state, folders, numbered_keybinds(n))) ::_exit(3);
         };
       },
       [](const std::string& text) -> std::optional<std::uint64_t> {
         auto keybinds = read_keybinds(text);
         if (!keybinds || keybinds->capture.empty()) return std::nullopt;
         const std::string& name = keybinds->capture[0].name;
         std::uint64_t n = 0;
         if (std::from_chars(name.data(), name.data() + name.size(), n).ec != std::errc()) return std::nullopt;
         return number_if_complete(text, keybinds, keybinds_to_json(numbered_keybinds(n)), n);
       },
       [](const platform::Folders& folders) {
         load_or_default(folders, keybinds_file_name, read_keybinds, default_keybinds());
       }},
      {"History", history_file_name,
       [](const platform::Folders& folders) -> Saver {
         // Each capture of the same name moves it to the front with the clock's time.
         auto now = std::make_shared<std::uint64_t>(0);
         auto events = std::make_shared<platform::fake::RecordingEventEmitter>();
         auto history = std::make_shared<History>(folders, *events, other_players(), [now] { return *now; });
         return [now, events, history](std::uint64_t n) {
           *now = n;
           Candidate chosen;
           chosen.username = "Numbered";
           chosen.score = 0.75f;
           history->record(chosen, std::nullopt);
         };
       },
       [](const std::string& text) -> std::optional<std::uint64_t> {
         auto archive = read_history_archive(text);
         if (!archive || archive->dropped != 0 || archive->entries.size() != 100) return std::nullopt;
         const auto n = archive->entries.front().last_seen;
         return number_if_complete(text, archive, history_archive_to_json(archive->entries), n);
       },
       [](const platform::Folders& folders) { load_history(folders); }},
  };
}

// Saves `start`, `start` + 1, ... and reports each finished number.
[[noreturn]] void save_forever(const Writer& writer, const platform::Folders& folders, std::uint64_t start,
                               int report_fd) {
  const Saver save = writer.make_saver(folders);
  for (std::uint64_t n = start;; ++n) {
    save(n);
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

std::vector<std::string> temporary_files(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const auto name = entry.path().filename().string();
    if (name.ends_with(".tmp")) names.push_back(name);
  }
  return names;
}

class CrashSafety : public ::testing::TestWithParam<Writer> {};

TEST_P(CrashSafety, AKillAtAnyMomentLeavesTheOldOrTheNewFileAndTheNextStartNoTemporaryFile) {
  const Writer& writer = GetParam();
  testing::TempDir dir;
  platform::FixedFolders folders(dir.path() / "roaming", dir.path() / "local");
  const auto folder = dir.path() / "roaming" / "app.tavrin.desk";
  const auto target = folder / writer.file_name;
  writer.make_saver(folders)(0);

  std::mt19937 random(20261216);
  // The kill comes within about two saves of the second finished one.
  std::uniform_real_distribution<double> saves_until_kill(0.0, 2.0);
  int caught_between = 0;  // rounds where the file held a value the child had not reported yet
  int temporary_left = 0;  // rounds where the kill left a temporary file for the next start
  constexpr int rounds = 200;
  for (int round = 1; round <= rounds; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const std::uint64_t start = static_cast<std::uint64_t>(round) * 1'000'000;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      save_forever(writer, folders, start, fds[1]);
    }
    ::close(fds[1]);
    // Two saves first, to learn how long one takes on this machine now.
    std::uint64_t first = 0;
    ASSERT_EQ(::read(fds[0], &first, sizeof first), static_cast<ssize_t>(sizeof first));
    const auto first_done = std::chrono::steady_clock::now();
    ASSERT_EQ(::read(fds[0], &first, sizeof first), static_cast<ssize_t>(sizeof first));
    const auto one_save = std::chrono::steady_clock::now() - first_done;
    std::this_thread::sleep_for(one_save * saves_until_kill(random));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saver stopped by itself with status " << status;
    const auto reported = last_reported(fds[0]).value_or(start + 1);
    ::close(fds[0]);

    std::ifstream in(target, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    const auto value = writer.number_in(text);
    ASSERT_TRUE(value) << "round " << round << ": not a complete file:\n" << text.substr(0, 400);
    // Either the last finished save or the one under way when the kill came.
    ASSERT_TRUE(*value == reported || *value == reported + 1) << "round " << round << ": " << *value;
    if (*value == reported + 1) ++caught_between;

    if (!temporary_files(folder).empty()) ++temporary_left;
    writer.load(folders);
    ASSERT_EQ(temporary_files(folder), std::vector<std::string>{}) << "round " << round;
    std::ifstream again(target, std::ios::binary);
    ASSERT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), text) << "the start changed the file";
  }
  std::cout << writer.name << ": " << rounds << " rounds, file ahead of the last report: " << caught_between
            << ", temporary file left by the kill: " << temporary_left << "\n";
}

INSTANTIATE_TEST_SUITE_P(Writers, CrashSafety, ::testing::ValuesIn(writers()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tavrin::config
