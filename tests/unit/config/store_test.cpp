#include "config/store.h"

#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "config/keybinds_json.h"
#include "config/save_keybinds.h"
#include "config/settings_json.h"
#include "diagnostics/log_ring.h"
#include "history/history_json.h"
#include "json/json_text.h"
#include "private_mount.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace tavrin::config {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::set<std::string> files_in(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) names.insert(entry.path().filename().string());
  return names;
}

std::string join(const std::set<std::string>& names) {
  std::string out;
  for (const auto& name : names) out += (out.empty() ? "" : ",") + name;
  return out;
}

Settings settings_with_volume(int volume) {
  Settings settings = default_settings();
  settings.behaviour.ding_volume = static_cast<std::uint8_t>(volume);
  return settings;
}

Settings load_settings(const platform::Folders& folders) {
  return load_or_default(folders, settings_file_name, read_settings, default_settings());
}

class StoreTest : public ::testing::Test {
 protected:
  fs::path folder() const { return dir.path() / "roaming" / "app.tavrin.desk"; }

  testing::TempDir dir;
  platform::FixedFolders folders{dir.path() / "roaming", dir.path() / "local"};
};

TEST_F(StoreTest, FreshStartCreatesTheFolderAndLoadsDefaultsQuietly) {
  testing::LogCapture log;
  EXPECT_EQ(load_settings(folders), default_settings());
  EXPECT_EQ(load_or_default(folders, keybinds_file_name, read_keybinds, default_keybinds()), default_keybinds());
  EXPECT_TRUE(load_or_default(folders, history_file_name, read_history_archive, std::vector<HistoryEntry>{}).empty());
  EXPECT_TRUE(fs::is_directory(folder()));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(StoreTest, SavedSettingsLoadBackInThePrettyForm) {
  ASSERT_TRUE(write_json_file(folders, settings_file_name, settings_to_json(settings_with_volume(33))));
  EXPECT_EQ(read_file(folder() / "settings.json"), json::pretty_text(settings_to_json(settings_with_volume(33))).value());
  EXPECT_EQ(load_settings(folders), settings_with_volume(33));
  EXPECT_EQ(files_in(folder()), std::set<std::string>{"settings.json"});
}

struct Unreadable {
  std::string name;
  std::string content;
  friend std::ostream& operator<<(std::ostream& out, const Unreadable& c) { return out << c.name; }
};

class StoreUnreadable : public StoreTest, public ::testing::WithParamInterface<Unreadable> {};

TEST_P(StoreUnreadable, IsMovedAsideWithAWarningAndDefaultsAreUsed) {
  write_file(folder() / "settings.json", GetParam().content);
  write_file(folder() / "settings.json.corrupt", "an older corrupt file");
  testing::LogCapture log;
  EXPECT_EQ(load_settings(folders), default_settings());
  EXPECT_FALSE(fs::exists(folder() / "settings.json"));
  EXPECT_EQ(read_file(folder() / "settings.json.corrupt"), GetParam().content);
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  const auto entry = diagnostics::parse_log_line(lines[0]).value();
  EXPECT_EQ(entry.level, "WARN");
  EXPECT_EQ(entry.target, "jix_lumiro_lib::config::store");
  EXPECT_EQ(entry.message.rfind("settings.json is unreadable (", 0), 0u) << entry.message;
  EXPECT_NE(entry.message.find("line "), std::string::npos) << entry.message;
  EXPECT_TRUE(entry.message.ends_with("), starting from defaults")) << entry.message;
}

INSTANTIATE_TEST_SUITE_P(
    Files, StoreUnreadable,
    ::testing::Values(Unreadable{"Empty", ""}, Unreadable{"Truncated", "{\"capture\": {\"width\": 3"},
                      Unreadable{"SecondValue", json::compact_text(settings_to_json(default_settings())).value() + " {}"},
                      Unreadable{"MissingRequiredKey", R"({"capture":{"width":1,"height":1},"behaviour":{}})"},
                      Unreadable{"WrongType", "[1, 2]"}, Unreadable{"NotUtf8", "{\"capture\": \"\xff\"}"}),
    [](const auto& info) { return info.param.name; });

TEST_F(StoreTest, AFileThatCannotBeReadStaysWhereItIs) {
  // A folder in place of the file: opening works, reading fails.
  fs::create_directories(folder() / "keybinds.json");
  testing::LogCapture log;
  EXPECT_EQ(load_or_default(folders, keybinds_file_name, read_keybinds, default_keybinds()), default_keybinds());
  EXPECT_EQ(log.messages(), std::vector<std::string>{"could not read keybinds.json: Is a directory"});
  EXPECT_TRUE(fs::is_directory(folder() / "keybinds.json"));
  EXPECT_FALSE(fs::exists(folder() / "keybinds.json.corrupt"));
}

TEST_F(StoreTest, UnresolvableFolderGivesDefaultsSilentlyAndSaveFails) {
  struct NoHome final : platform::Folders {
    Result<fs::path> roaming_data() const override { return fail(AppError::runtime("no home folder")); }
    Result<fs::path> local_data() const override { return fail(AppError::runtime("no home folder")); }
  } no_home;
  testing::LogCapture log;
  EXPECT_EQ(load_settings(no_home), default_settings());
  EXPECT_TRUE(log.lines().empty());
  auto saved = write_json_file(no_home, settings_file_name, settings_to_json(default_settings()));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), AppError::runtime("no home folder"));
}

TEST_F(StoreTest, AFolderInPlaceOfTheTargetFailsTheSaveAndLeavesNoTemporaryFile) {
  fs::create_directories(folder() / "settings.json" / "inside");
  auto saved = write_json_file(folders, settings_file_name, settings_to_json(default_settings()));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().kind(), ErrorKind::Runtime);
  EXPECT_EQ(saved.error().payload(), "Is a directory");
  EXPECT_EQ(files_in(folder()), std::set<std::string>{"settings.json"});
  EXPECT_TRUE(fs::exists(folder() / "settings.json" / "inside"));
}

TEST_F(StoreTest, AFileInPlaceOfTheConfigFolderFailsTheSave) {
  write_file(folder(), "not a folder");
  auto saved = write_json_file(folders, settings_file_name, settings_to_json(default_settings()));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().kind(), ErrorKind::Runtime);
  EXPECT_EQ(read_file(folder()), "not a folder");
}

TEST_F(StoreTest, KeybindsSaveReplacesTheHeldBindingsEvenWhenTheFileFails) {
  AppState state(default_settings(), default_keybinds());
  Keybinds changed = default_keybinds();
  changed.capture[0].combo = "F8";
  EXPECT_EQ(save_keybinds(state, folders, changed).value(), changed);
  EXPECT_EQ(read_keybinds(read_file(folder() / "keybinds.json")).value(), changed);

  fs::remove(folder() / "keybinds.json");
  fs::create_directories(folder() / "keybinds.json" / "x");
  changed.capture[0].combo = "F9";
  auto saved = save_keybinds(state, folders, changed);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().payload(), "Is a directory");
  EXPECT_EQ(state.keybinds(), changed);
}

TEST_F(StoreTest, ConcurrentSavesNeverShareATemporaryFile) {
  std::vector<std::thread> savers;
  std::atomic<int> failures{0};
  for (int t = 0; t < 6; ++t) {
    savers.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        if (!write_json_file(folders, settings_file_name, settings_to_json(settings_with_volume(t)))) ++failures;
      }
    });
  }
  for (auto& saver : savers) saver.join();
  EXPECT_EQ(failures.load(), 0);
  const auto volume = read_settings(read_file(folder() / "settings.json")).value().behaviour.ding_volume;
  EXPECT_LT(volume, 6);
  EXPECT_EQ(files_in(folder()), std::set<std::string>{"settings.json"});
}

TEST(StoreNames, TemporaryAndCorruptNames) {
  EXPECT_EQ(temp_file_name("settings.json", 0), "settings.json.0.tmp");
  EXPECT_EQ(temp_file_name("history.json", 18446744073709551615u), "history.json.18446744073709551615.tmp");
  EXPECT_EQ(corrupt_file_name("keybinds.json"), "keybinds.json.corrupt");
}

// I/O failures staged on a private tmpfs: a read-only file system and a full one.
class StoreOnPrivateMount : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(mount_point()); }
  fs::path mount_point() const { return dir.path() / "mnt"; }

  testing::TempDir dir;
};

TEST_F(StoreOnPrivateMount, ReadOnlyFolderFailsTheSaveAndKeepsTheOldFile) {
  const auto mp = mount_point();
  auto report = testing::run_on_private_tmpfs(mp, "size=1m", [mp] {
    platform::FixedFolders folders(mp, mp / "local");
    if (!write_json_file(folders, settings_file_name, settings_to_json(settings_with_volume(10)))) return std::string("first save failed");
    if (!testing::remount_read_only(mp)) return std::string("remount failed");
    auto saved = write_json_file(folders, settings_file_name, settings_to_json(settings_with_volume(20)));
    AppState state(default_settings(), default_keybinds());
    Keybinds changed = default_keybinds();
    changed.global.clear();
    auto keybinds_saved = save_keybinds(state, folders, changed);
    return (saved ? std::string("saved") : saved.error().payload()) + "|" + join(files_in(mp / "app.tavrin.desk")) + "|" +
           std::to_string(load_settings(folders).behaviour.ding_volume) + "|" +
           (keybinds_saved ? "saved" : keybinds_saved.error().payload()) + "|" +
           (state.keybinds() == changed ? "in effect" : "lost");
  });
  if (!report) GTEST_SKIP() << "private mounts are not available here";
  EXPECT_EQ(*report, "Read-only file system|settings.json|10|Read-only file system|in effect");
}

TEST_F(StoreOnPrivateMount, FullFileSystemFailsTheSaveAndKeepsTheOldFile) {
  const auto mp = mount_point();
  auto report = testing::run_on_private_tmpfs(mp, "size=64k", [mp] {
    platform::FixedFolders folders(mp, mp / "local");
    if (!write_json_file(folders, settings_file_name, settings_to_json(settings_with_volume(10)))) return std::string("first save failed");
    {
      std::ofstream filler(mp / "filler", std::ios::binary);
      const std::string block(4096, 'f');
      for (int i = 0; i < 64 && filler.write(block.data(), block.size()).flush(); ++i) {
      }
    }
    auto saved = write_json_file(folders, settings_file_name, settings_to_json(settings_with_volume(20)));
    return (saved ? std::string("saved") : saved.error().payload()) + "|" + join(files_in(mp / "app.tavrin.desk")) + "|" +
           std::to_string(load_settings(folders).behaviour.ding_volume);
  });
  if (!report) GTEST_SKIP() << "private mounts are not available here";
  EXPECT_EQ(*report, "No space left on device|settings.json|10");
}

}  // namespace
}  // namespace tavrin::config
