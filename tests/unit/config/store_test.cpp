/*
 * Tests drive the store's loads and saves against real folders and compare what is left on disk,
 * in the log and in the returned values. Most cases plant files in a temporary directory, call the
 * load or save functions, then read the result back with the small helpers below, which go round
 * the store. Read-only and full file systems are staged on a private tmpfs, where the body packs
 * its findings into one string for the test to compare. Order matters throughout: the bad state is
 * set up first, then log capture starts, then the call under test runs.
 */
#include "config/store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "config/keybinds_json.h"
#include "config/settings_json.h"
#include "history/history_json.h"
#include "json/json_text.h"
#include "log_sinks/log_ring.h"
#include "private_mount.h"
#include "state/save_keybinds.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace tavrin::config {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened gives an empty
// string, so an absent file and an empty one look the same here.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Writes without the store, so a test can plant content or permissions that the store itself would
// not produce. The stream is a temporary that closes at the end of the statement, so the text is
// in the file before the next call reads it.
void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Lists folders and links as well as files, by name only. A folder that is missing or cannot be
// opened gives an empty set rather than an exception.
std::set<std::string> files_in(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) names.insert(entry.path().filename().string());
  return names;
}

// Flattens a folder listing for the one-string reports of the mount tests. The set is sorted, so
// {"b", "a"} gives "a,b" whatever order the folder was listed in.
std::string join(const std::set<std::string>& names) {
  std::string out;
  for (const auto& name : names) out += (out.empty() ? "" : ",") + name;
  return out;
}

// The volume acts as a marker: the value read back tells which of several saves is on disk. It is
// narrowed to eight bits, so values must stay within 0 to 255 to come back unchanged.
Settings settings_with_volume(int volume) {
  Settings settings = default_settings();
  settings.behaviour.ding_volume = static_cast<std::uint8_t>(volume);
  return settings;
}

// A returned default can mean an absent file or a failed load, so callers that care also check the
// log or save a volume that marks the file.
Settings load_settings(const platform::Folders& folders) {
  return load_or_default(folders, settings_file_name, read_settings, default_settings());
}

class StoreTest : public ::testing::Test {
 protected:
  // Only computes the path and creates nothing, which lets the first test prove that a load makes
  // the folder.
  fs::path folder() const { return dir.path() / "roaming" / "app.tavrin.desk"; }

  testing::TempDir dir;
  // Built from dir, so it has to stay declared after it: members are initialised in declaration
  // order.
  platform::FixedFolders folders{dir.path() / "roaming", dir.path() / "local"};
};

TEST_F(StoreTest, FreshStartCreatesTheFolderAndLoadsDefaultsQuietly) {
  testing::LogCapture log;
  EXPECT_EQ(load_settings(folders), default_settings());
  EXPECT_EQ(load_or_default(folders, keybinds_file_name, read_keybinds, default_keybinds()), default_keybinds());
  EXPECT_EQ(load_or_default(folders, history_file_name, read_history_archive, HistoryArchive{}), HistoryArchive{});
  EXPECT_TRUE(fs::is_directory(folder()));
  // Missing files are the normal first start, so three loads in an empty place must not log a
  // single line.
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(StoreTest, SavedSettingsLoadBackInThePrettyForm) {
  ASSERT_TRUE(write_json_file(folders, settings_file_name, settings_to_json(settings_with_volume(33))));
  // Comparing text pins the indented layout; loading alone would also accept the compact form.
  EXPECT_EQ(read_file(folder() / "settings.json"),
            json::pretty_text(settings_to_json(settings_with_volume(33))).value());
  EXPECT_EQ(load_settings(folders), settings_with_volume(33));
  // The exact listing also shows that the save left no temporary file behind.
  EXPECT_EQ(files_in(folder()), std::set<std::string>{"settings.json"});
}

// The name becomes the test's suffix, so it must be unique and made of letters and digits.
// Printing only the name keeps broken bytes out of the test output.
struct Unreadable {
  std::string name;
  std::string content;
  friend std::ostream& operator<<(std::ostream& out, const Unreadable& c) { return out << c.name; }
};

class StoreUnreadable : public StoreTest, public ::testing::WithParamInterface<Unreadable> {};

TEST_P(StoreUnreadable, IsMovedAsideWithAWarningAndDefaultsAreUsed) {
  write_file(folder() / "settings.json", GetParam().content);
  testing::LogCapture log;
  EXPECT_EQ(load_settings(folders), default_settings());
  EXPECT_FALSE(fs::exists(folder() / "settings.json"));
  // The moved file must hold the original bytes, including the empty and the non-UTF-8 case, so
  // the user can still repair it by hand.
  EXPECT_EQ(read_file(folder() / "settings.json.corrupt"), GetParam().content);
  const auto lines = log.lines();
  // Stops the test here if the count is off, since the lines are indexed below.
  ASSERT_EQ(lines.size(), 2u);
  const auto entry = log_sinks::parse_log_line(lines[0]).value();
  EXPECT_EQ(entry.level, "WARN");
  EXPECT_EQ(entry.target, "jix_lumiro_lib::config::store");
  // rfind with position 0 can only match at the start, so this is a prefix check. The parser's own
  // text between the brackets differs from case to case, so only its "line " part is looked for.
  EXPECT_EQ(entry.message.rfind("settings.json is unreadable (", 0), 0u) << entry.message;
  EXPECT_NE(entry.message.find("line "), std::string::npos) << entry.message;
  EXPECT_TRUE(entry.message.ends_with("), starting from defaults")) << entry.message;
  // The second line repeats the event in words for the user, under its own target, and names the
  // file that was kept.
  const auto notice = log_sinks::parse_log_line(lines[1]).value();
  EXPECT_EQ(notice.level, "WARN");
  EXPECT_EQ(notice.target, "notice");
  EXPECT_EQ(notice.message,
            "settings.json couldn't be read, so Tavrin started from the defaults (the file is kept as "
            "settings.json.corrupt)");
}

// The cases fail at different depths. "SecondValue" is a complete valid document followed by "
// {}", so a reader that stops after the first value would wrongly accept it. "MissingRequiredKey"
// and "WrongType" are valid JSON of the wrong shape, and the byte 0xff cannot occur in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Files, StoreUnreadable,
    ::testing::Values(Unreadable{"Empty", ""}, Unreadable{"Truncated", "{\"capture\": {\"width\": 3"},
                      Unreadable{"SecondValue",
                                 json::compact_text(settings_to_json(default_settings())).value() + " {}"},
                      Unreadable{"MissingRequiredKey", R"({"capture":{"width":1,"height":1},"behaviour":{}})"},
                      Unreadable{"WrongType", "[1, 2]"}, Unreadable{"NotUtf8", "{\"capture\": \"\xff\"}"}),
    [](const auto& info) { return info.param.name; });

// Three bad starts in a row must yield three kept files: start 0 gives ".corrupt", start 1
// ".corrupt.1" and start 2 ".corrupt.2". Reusing one name would destroy the earlier copy.
TEST_F(StoreTest, EachFileSetAsideKeepsANameOfItsOwn) {
  for (const auto file_name : {settings_file_name, keybinds_file_name, history_file_name}) {
    const std::string name(file_name);
    for (int start = 0; start < 3; ++start) {
      write_file(folder() / name, "not JSON, start " + std::to_string(start));
      // A new capture for each start, so the last message belongs to this load.
      testing::LogCapture log;
      if (file_name == settings_file_name) load_settings(folders);
      if (file_name == keybinds_file_name) load_or_default(folders, file_name, read_keybinds, default_keybinds());
      if (file_name == history_file_name) load_or_default(folders, file_name, read_history_archive, HistoryArchive{});
      EXPECT_TRUE(log.messages().back().ends_with("(the file is kept as " + corrupt_file_name(name, start) + ")"))
          << log.messages().back();
    }
    // Read after all three starts, so a later move that overwrote an earlier copy would show up
    // here.
    EXPECT_EQ(read_file(folder() / (name + ".corrupt")), "not JSON, start 0");
    EXPECT_EQ(read_file(folder() / (name + ".corrupt.1")), "not JSON, start 1");
    EXPECT_EQ(read_file(folder() / (name + ".corrupt.2")), "not JSON, start 2");
  }
}

TEST_F(StoreTest, AFileThatCannotBeReadStaysWhereItIs) {
  // A folder in place of the file: opening works, reading fails.
  fs::create_directories(folder() / "keybinds.json");
  testing::LogCapture log;
  EXPECT_EQ(load_or_default(folders, keybinds_file_name, read_keybinds, default_keybinds()), default_keybinds());
  // Three messages in order: the system's reason, the notice to the user, and the block on later
  // saves. The notice lacks the "kept as" part because nothing was moved.
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"could not read keybinds.json: Is a directory",
                                                      "keybinds.json couldn't be read, so Tavrin started from the "
                                                      "defaults",
                                                      "keybinds.json was not loaded, so it is kept as it is: saves of "
                                                      "it are refused until it loads"}));
  EXPECT_TRUE(fs::is_directory(folder() / "keybinds.json"));
  EXPECT_FALSE(fs::exists(folder() / "keybinds.json.corrupt"));
}

TEST_F(StoreTest, UnresolvableFolderGivesDefaultsWithAWarningAndSaveFails) {
  // Fails both lookups, so neither folder can serve as a fallback for the other.
  struct NoHome final : platform::Folders {
    Result<fs::path> roaming_data() const override { return fail(AppError::runtime("no home folder")); }
    Result<fs::path> local_data() const override { return fail(AppError::runtime("no home folder")); }
  } no_home;
  testing::LogCapture log;
  EXPECT_EQ(load_settings(no_home), default_settings());
  EXPECT_EQ(log.messages(), std::vector<std::string>{"could not read settings.json: the configuration folder could "
                                                     "not be opened (no home folder)"});
  // A load turns the failure into defaults and a log message; a save hands the same error back to
  // its caller unchanged.
  auto saved = write_json_file(no_home, settings_file_name, settings_to_json(default_settings()));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), AppError::runtime("no home folder"));
}

TEST_F(StoreTest, AFolderInPlaceOfTheTargetFailsTheSaveAndLeavesNoTemporaryFile) {
  // The inner folder makes the target non-empty, so its survival shows that the failed save did
  // not clear the way for itself.
  fs::create_directories(folder() / "settings.json" / "inside");
  auto saved = write_json_file(folders, settings_file_name, settings_to_json(default_settings()));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().kind(), ErrorKind::Runtime);
  EXPECT_EQ(saved.error().payload(), "Is a directory");
  // The listing holds just the blocking folder, so whatever the save had written beside it is gone
  // again.
  EXPECT_EQ(files_in(folder()), std::set<std::string>{"settings.json"});
  EXPECT_TRUE(fs::exists(folder() / "settings.json" / "inside"));
}

TEST_F(StoreTest, AFileInPlaceOfTheConfigFolderFailsTheSave) {
  // Puts a regular file at the path where the configuration folder belongs, so the folder can be
  // neither created nor opened.
  write_file(folder(), "not a folder");
  auto saved = write_json_file(folders, settings_file_name, settings_to_json(default_settings()));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().kind(), ErrorKind::Runtime);
  EXPECT_EQ(read_file(folder()), "not a folder");
}

// The new bindings take effect in memory whether or not they reach the disk, so a caller that gets
// an error must not assume the old ones are still held.
TEST_F(StoreTest, KeybindsSaveReplacesTheHeldBindingsEvenWhenTheFileFails) {
  AppState state(default_settings(), default_keybinds());
  Keybinds changed = default_keybinds();
  changed.capture[0].combo = "F8";
  EXPECT_EQ(save_keybinds(state, folders, changed).value(), changed);
  EXPECT_EQ(read_keybinds(read_file(folder() / "keybinds.json")).value(), changed);

  // The file has to go first, because a folder cannot be created where a regular file stands.
  fs::remove(folder() / "keybinds.json");
  fs::create_directories(folder() / "keybinds.json" / "x");
  changed.capture[0].combo = "F9";
  auto saved = save_keybinds(state, folders, changed);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().payload(), "Is a directory");
  // State holds "F9" although the save reported an error and nothing was written.
  EXPECT_EQ(state.keybinds(), changed);
}

// Six threads make 40 saves each, 240 in all, to one target. If two shared a temporary name, one
// could move or remove the other's file and a save would fail or leave mixed content.
TEST_F(StoreTest, ConcurrentSavesNeverShareATemporaryFile) {
  std::vector<std::thread> savers;
  std::atomic<int> failures{0};
  for (int t = 0; t < 6; ++t) {
    // t is captured by value because the loop changes it while the threads run; the rest is shared
    // by reference, with an atomic counter for failures.
    savers.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        if (!write_json_file(folders, settings_file_name, settings_to_json(settings_with_volume(t)))) ++failures;
      }
    });
  }
  for (auto& saver : savers) saver.join();
  EXPECT_EQ(failures.load(), 0);
  // Which thread saves last is open, so any volume from 0 to 5 is right. That the text parses at
  // all shows no save was left half written.
  const auto volume = read_settings(read_file(folder() / "settings.json")).value().behaviour.ding_volume;
  EXPECT_LT(volume, 6);
  EXPECT_EQ(files_in(folder()), std::set<std::string>{"settings.json"});
}

TEST_F(StoreTest, ASaveThroughALinkReplacesTheFileItNamesAndKeepsTheLink) {
  const fs::path elsewhere = dir.path() / "dotfiles";
  fs::create_directories(elsewhere);
  fs::create_directories(folder());
  write_file(elsewhere / "tavrin-settings.json", json::pretty_text(settings_to_json(settings_with_volume(5))).value());
  // A relative link counts from the folder that holds it: two steps up from
  // roaming/app.tavrin.desk is the temporary directory, then dotfiles. Resolving it from the
  // working directory would miss the file.
  fs::create_symlink("../../dotfiles/tavrin-settings.json", folder() / "settings.json");
  EXPECT_EQ(load_settings(folders), settings_with_volume(5));

  ASSERT_TRUE(write_json_file(folders, settings_file_name, settings_to_json(settings_with_volume(6))));
  // Replacing the path itself would turn the link into a plain file and leave the user's real file
  // outdated.
  EXPECT_TRUE(fs::is_symlink(folder() / "settings.json"));
  EXPECT_EQ(read_file(elsewhere / "tavrin-settings.json"),
            json::pretty_text(settings_to_json(settings_with_volume(6))).value());
  EXPECT_EQ(load_settings(folders), settings_with_volume(6));
  EXPECT_EQ(files_in(folder()), std::set<std::string>{"settings.json"});
  EXPECT_EQ(files_in(elsewhere), std::set<std::string>{"tavrin-settings.json"});
}

TEST_F(StoreTest, AnUnreadableFileBehindALinkIsSetAsideBesideItAndTheLinkStays) {
  const fs::path elsewhere = dir.path() / "dotfiles";
  fs::create_directories(elsewhere);
  fs::create_directories(folder());
  write_file(elsewhere / "tavrin-settings.json", "{");
  fs::create_symlink(elsewhere / "tavrin-settings.json", folder() / "settings.json");
  testing::LogCapture log;
  EXPECT_EQ(load_settings(folders), default_settings());
  EXPECT_EQ(read_file(elsewhere / "tavrin-settings.json.corrupt"), "{");
  // With the bad file set aside, the link points at nothing, so this save has to create the target
  // through a dangling link.
  ASSERT_TRUE(write_json_file(folders, settings_file_name, settings_to_json(settings_with_volume(7))));
  EXPECT_TRUE(fs::is_symlink(folder() / "settings.json"));
  EXPECT_EQ(load_settings(folders), settings_with_volume(7));
}

TEST_F(StoreTest, StartUpRemovesTheTemporaryFilesOfKilledSavesOnly) {
  const fs::path elsewhere = dir.path() / "dotfiles";
  fs::create_directories(elsewhere);
  fs::create_directories(folder());
  // Only a name, a number and ".tmp" mark a leftover of a save. "settings.json.tmp" has no number,
  // "x" is not one, and ".keep" follows the ending, so these three must survive.
  for (const char* name : {"settings.json.0.tmp", "settings.json.17.tmp", "keybinds.json.3.tmp", "settings.json.tmp",
                           "settings.json.x.tmp", "settings.json.1.tmp.keep", "other.json.1.tmp"}) {
    write_file(folder() / name, "left over");
  }
  write_file(elsewhere / "linked.json", json::pretty_text(settings_to_json(settings_with_volume(8))).value());
  write_file(elsewhere / "linked.json.4.tmp", "left over");
  // Behind a link, leftovers are matched by the target's name, not the link's: linked.json.4.tmp
  // goes, while this one stays although it would match in the configuration folder.
  write_file(elsewhere / "settings.json.4.tmp", "someone else's");
  fs::create_symlink(elsewhere / "linked.json", folder() / "settings.json");

  EXPECT_EQ(load_settings(folders), settings_with_volume(8));
  EXPECT_EQ(files_in(folder()),
            (std::set<std::string>{"keybinds.json.3.tmp", "other.json.1.tmp", "settings.json",
                                   "settings.json.1.tmp.keep", "settings.json.tmp", "settings.json.x.tmp"}));
  EXPECT_EQ(files_in(elsewhere), (std::set<std::string>{"linked.json", "settings.json.4.tmp"}));
  // Each load clears leftovers of its own file only, so the keybinds one lasts until keybinds are
  // loaded.
  load_or_default(folders, keybinds_file_name, read_keybinds, default_keybinds());
  EXPECT_FALSE(fs::exists(folder() / "keybinds.json.3.tmp"));
}

// Follows links and drops the file type bits, leaving just the permission bits. If stat fails, the
// test is marked failed and the result is 0.
mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST_F(StoreTest, TheFolderAndTheFilesAreTheUsersAlone) {
  // Under this mask a plainly created folder would get 0755 and a file 0644, so the private modes
  // below must come from the store and not from a strict mask of the user's. The mask belongs to
  // the whole process, hence the restore at the end.
  const mode_t old_mask = ::umask(022);
  ASSERT_TRUE(write_json_file(folders, settings_file_name, settings_to_json(default_settings())));
  EXPECT_EQ(mode_of(folder()), 0700u);
  // A parent that did not exist is made private too.
  EXPECT_EQ(mode_of(folder().parent_path()), 0700u);
  EXPECT_EQ(mode_of(folder() / "settings.json"), 0600u);

  // Folders and files of an earlier version were open to everyone.
  ::chmod(folder().c_str(), 0755);
  ::chmod(folder().parent_path().c_str(), 0755);
  write_file(folder() / "history.json", "{}");
  ::chmod((folder() / "history.json").c_str(), 0644);
  EXPECT_EQ(load_or_default(folders, history_file_name, read_history_archive, HistoryArchive{}), HistoryArchive{});
  EXPECT_EQ(mode_of(folder()), 0700u);
  // Loading tightens the application's own folder but leaves a parent that already existed as it
  // was, since other programs may rely on it.
  EXPECT_EQ(mode_of(folder().parent_path()), 0755u);
  // The file was 0644 before; saving over it must not carry the old mode along.
  ASSERT_TRUE(write_json_file(folders, history_file_name, history_archive_to_json({})));
  EXPECT_EQ(mode_of(folder() / "history.json"), 0600u);
  AppState state(default_settings(), default_keybinds());
  ASSERT_TRUE(save_keybinds(state, folders, default_keybinds()));
  EXPECT_EQ(mode_of(folder() / "keybinds.json"), 0600u);
  ::umask(old_mask);
}

TEST(StoreNames, TemporaryAndCorruptNames) {
  EXPECT_EQ(temp_file_name("settings.json", 0), "settings.json.0.tmp");
  // The largest 64-bit number, so the counter must be printed unsigned and in full.
  EXPECT_EQ(temp_file_name("history.json", 18446744073709551615u), "history.json.18446744073709551615.tmp");
  EXPECT_EQ(corrupt_file_name("keybinds.json"), "keybinds.json.corrupt");
  // Zero means no number, the same as leaving it out, so the first kept file has the plain name
  // and numbering starts at 1.
  EXPECT_EQ(corrupt_file_name("keybinds.json", 0), "keybinds.json.corrupt");
  EXPECT_EQ(corrupt_file_name("keybinds.json", 12), "keybinds.json.corrupt.12");
}

// I/O failures staged on a private tmpfs: a read-only file system and a full one.
class StoreOnPrivateMount : public ::testing::Test {
 protected:
  // A mount needs an existing folder to be placed on.
  void SetUp() override { fs::create_directories(mount_point()); }
  fs::path mount_point() const { return dir.path() / "mnt"; }

  testing::TempDir dir;
};

TEST_F(StoreOnPrivateMount, ReadOnlyFolderFailsTheSaveAndKeepsTheOldFile) {
  const auto mp = mount_point();
  auto report = testing::run_on_private_tmpfs(mp, "size=1m", [mp] {
    platform::FixedFolders folders(mp, mp / "local");
    // Saved while still writable, so there is an old file with volume 10 to lose.
    if (!write_json_file(folders, settings_file_name, settings_to_json(settings_with_volume(10))))
      return std::string("first save failed");
    if (!testing::remount_read_only(mp)) return std::string("remount failed");
    auto saved = write_json_file(folders, settings_file_name, settings_to_json(settings_with_volume(20)));
    AppState state(default_settings(), default_keybinds());
    Keybinds changed = default_keybinds();
    changed.global.clear();
    auto keybinds_saved = save_keybinds(state, folders, changed);
    // Fields in order: result of the settings save, files in the folder, volume on disk, result of
    // the keybinds save, and whether the new bindings are held in memory.
    return (saved ? std::string("saved") : saved.error().payload()) + "|" + join(files_in(mp / "app.tavrin.desk")) +
           "|" + std::to_string(load_settings(folders).behaviour.ding_volume) + "|" +
           (keybinds_saved ? "saved" : keybinds_saved.error().payload()) + "|" +
           (state.keybinds() == changed ? "in effect" : "lost");
  });
  if (!report) GTEST_SKIP() << "private mounts are not available here";
  // Volume 10 and a lone settings.json show that the refused save of 20 changed nothing and left
  // nothing behind.
  EXPECT_EQ(*report, "Read-only file system|settings.json|10|Read-only file system|in effect");
}

TEST_F(StoreOnPrivateMount, FullFileSystemFailsTheSaveAndKeepsTheOldFile) {
  const auto mp = mount_point();
  auto report = testing::run_on_private_tmpfs(mp, "size=64k", [mp] {
    platform::FixedFolders folders(mp, mp / "local");
    if (!write_json_file(folders, settings_file_name, settings_to_json(settings_with_volume(10))))
      return std::string("first save failed");
    {
      std::ofstream filler(mp / "filler", std::ios::binary);
      const std::string block(4096, 'f');
      // 64 blocks of 4096 bytes are 256 KiB, four times the size of the mount, so the loop ends on
      // a failed write. Without the flush, the data could sit in the stream's buffer and the
      // failure would show too late.
      for (int i = 0; i < 64 && filler.write(block.data(), block.size()).flush(); ++i) {
      }
    }
    auto saved = write_json_file(folders, settings_file_name, settings_to_json(settings_with_volume(20)));
    return (saved ? std::string("saved") : saved.error().payload()) + "|" + join(files_in(mp / "app.tavrin.desk")) +
           "|" + std::to_string(load_settings(folders).behaviour.ding_volume);
  });
  if (!report) GTEST_SKIP() << "private mounts are not available here";
  EXPECT_EQ(*report, "No space left on device|settings.json|10");
}

TEST_F(StoreOnPrivateMount, AReadOnlyFolderOpenToOthersIsStillRead) {
  const auto mp = mount_point();
  auto report = testing::run_on_private_tmpfs(mp, "size=1m", [mp] {
    platform::FixedFolders folders(mp, mp / "local");
    if (!write_json_file(folders, settings_file_name, settings_to_json(settings_with_volume(10))))
      return std::string("first save failed");
    ::chmod((mp / "app.tavrin.desk").c_str(), 0755);
    // Has to follow the chmod, which a read-only file system would refuse.
    if (!testing::remount_read_only(mp)) return std::string("remount failed");
    testing::LogCapture log;
    const int volume = load_settings(folders).behaviour.ding_volume;
    (void)load_settings(folders);
    std::string messages;
    // The ";" after each message makes a repeated warning show up as a second copy in the report.
    for (const auto& message : log.messages()) messages += message + ";";
    return std::to_string(volume) + "|" + messages;
  });
  if (!report) GTEST_SKIP() << "private mounts are not available here";
  // Warned about once, not at every look at the folder.
  EXPECT_EQ(*report, "10|could not close " + (mp / "app.tavrin.desk").string() +
                         " to other users (Read-only file system); going on with its rights as they are;");
}

TEST_F(StoreOnPrivateMount, AFileThatWasNotLoadedIsNeverReplaced) {
  const auto mp = mount_point();
  auto report = testing::run_on_private_tmpfs(mp, "size=1m", [mp] {
    platform::FixedFolders folders(mp, mp / "local");
    fs::create_directories(mp / "app.tavrin.desk");
    write_file(mp / "app.tavrin.desk" / "settings.json", "{\"capture\": cut off");
    // Unparsable, and the read-only folder keeps it from being moved aside.
    if (!testing::remount_read_only(mp)) return std::string("remount failed");
    testing::LogCapture log;
    const bool defaults = load_settings(folders) == default_settings();
    const bool logged = log.contains("settings.json was not loaded, so it is kept as it is");
    // Writable again, so the refusal below can only come from the remembered failed load and not
    // from the file system.
    if (!testing::remount_writable(mp)) return std::string("remount failed");
    auto refused = write_json_file(folders, settings_file_name, settings_to_json(settings_with_volume(20)));
    const std::string kept = read_file(mp / "app.tavrin.desk" / "settings.json");
    // Once the user has taken it away, nothing is lost by a save.
    fs::remove(mp / "app.tavrin.desk" / "settings.json");
    // The same call that was refused now succeeds: the block protects the file that was not
    // loaded, and ends once that file is gone.
    auto saved = write_json_file(folders, settings_file_name, settings_to_json(settings_with_volume(20)));
    return std::string(defaults ? "defaults" : "read") + "|" + (logged ? "logged" : "silent") + "|" +
           (refused ? std::string("replaced") : refused.error().payload()) + "|" + kept + "|" +
           (saved ? "saved" : saved.error().payload()) + "|" +
           std::to_string(load_settings(folders).behaviour.ding_volume);
  });
  if (!report) GTEST_SKIP() << "private mounts are not available here";
  // Column 13 follows from the planted text: the brace is 1, the quoted key 2 to 10, the colon 11,
  // the space 12, and the "c" of "cut" is 13. The refusal carries this reason along, and the kept
  // text is unchanged.
  EXPECT_EQ(*report,
            "defaults|logged|settings.json was not loaded, so it is not replaced (unreadable and could not be moved "
            "aside: parse error at line 1, column 13: syntax error while parsing value - invalid literal; last read: "
            "'\"capture\": c')|{\"capture\": cut off|saved|20")
      << *report;
}

TEST_F(StoreTest, NothingIsWrittenThatItsReaderWouldRefuse) {
  Settings huge = default_settings();
  huge.behaviour.alerts.resize(1);
  // This one value already fills the limit, so the quotes and keys around it push the document
  // over.
  huge.behaviour.alerts[0].server = std::string(settings_size_limit, 'x');
  auto saved = write_json_file(folders, settings_file_name, settings_to_json(huge));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().payload(), "settings.json would be larger than 1048576 bytes");
  EXPECT_FALSE(fs::exists(folder() / "settings.json"));
  // No temporary file either, so an oversized save leaves no trace in the folder. The check also
  // holds if the folder was never made.
  EXPECT_TRUE(files_in(folder()).empty());
}

}  // namespace
}  // namespace tavrin::config
