/*
 * Exercises the debug log file through the calls that switch it: set_debug_log opens or closes it,
 * apply_debug_log_at_startup does the start-up step, and log_sink sends lines to it while it is
 * on. The open file belongs to the process, not to a test, so the fixture gives each test its own
 * temporary folder and switches the log off at the end. The tests cover the size limit,
 * permissions, failed opens, odd things in the file's place and which folders may be deleted.
 */
#include "log_sinks/debug_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "log_sinks/log_ring.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace tavrin::log_sinks {
namespace {

namespace fs = std::filesystem;

class DebugLogTest : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so the log is switched off while its temporary folder
  // still exists and the next test starts with it off.
  void TearDown() override { set_debug_log(folders, false); }

  fs::path logs() const { return dir.path() / "local" / "app.tavrin.desk" / "logs"; }
  fs::path log_file() const { return logs() / "lumiro.log"; }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void write_bytes(std::size_t n) {
    fs::create_directories(logs());
    std::ofstream(log_file(), std::ios::binary) << std::string(n, 'x');
  }

  // Must be declared before folders, whose initializer uses its path; members are built in the
  // order of declaration.
  testing::TempDir dir;
  platform::FixedFolders folders{dir.path() / "roaming", dir.path() / "local"};
};

TEST_F(DebugLogTest, FolderIsUnderLocalDataAndIdentifier) {
  EXPECT_EQ(*log_folder(folders), logs());
  EXPECT_FALSE(fs::exists(logs()));
}

TEST_F(DebugLogTest, LinesGoToTheFileOnlyWhileOn) {
  set_debug_log(folders, true);
  set_debug_log(folders, true);  // a second switch-on keeps the open file
  log_sink("1\tINFO\tt\tfirst");
  set_debug_log(folders, false);
  log_sink("2\tINFO\tt\tsecond");
  // The file holds the line as given plus a newline, and nothing of the line sent after the
  // switch-off.
  EXPECT_EQ(read(log_file()), "1\tINFO\tt\tfirst\n");
}

TEST_F(DebugLogTest, LinesThatAreNotEntriesStillReachTheFile) {
  set_debug_log(folders, true);
  log_sink("garbage");
  EXPECT_EQ(read(log_file()), "garbage\n");
}

// The limit itself is still allowed. The line is 10 bytes and its newline makes 11, so the file
// grows to 2,000,011 bytes; one byte more at the start and it is emptied, as the next test shows.
TEST_F(DebugLogTest, ExactlyTheLimitIsAppendedTo) {
  write_bytes(2'000'000);
  set_debug_log(folders, true);
  log_sink("1\tINFO\tt\tm");
  EXPECT_EQ(fs::file_size(log_file()), 2'000'000u + 11u);
}

TEST_F(DebugLogTest, OneByteOverTheLimitIsEmptiedFirst) {
  write_bytes(2'000'001);
  set_debug_log(folders, true);
  log_sink("1\tINFO\tt\tm");
  EXPECT_EQ(read(log_file()), "1\tINFO\tt\tm\n");
}

TEST_F(DebugLogTest, StartupWithDebugLogOffDeletesTheFolder) {
  write_bytes(10);
  apply_debug_log_at_startup(folders, false);
  EXPECT_FALSE(fs::exists(logs()));
  // Only the logs folder goes; the application's folder above it may hold other data and must
  // stay.
  EXPECT_TRUE(fs::exists(logs().parent_path()));
}

TEST_F(DebugLogTest, StartupWithDebugLogOnKeepsAppending) {
  write_bytes(10);
  apply_debug_log_at_startup(folders, true);
  log_sink("1\tINFO\tt\tm");
  EXPECT_EQ(fs::file_size(log_file()), 21u);
}

TEST_F(DebugLogTest, OpenFailureTurnsItOffAndWarns) {
  // A plain file where the log folder should be makes creating the folder fail.
  fs::create_directories(logs().parent_path());
  std::ofstream(logs()) << "in the way";
  // Has to exist before the switch-on, or the warning would not be captured.
  testing::LogCapture log;
  set_debug_log(folders, true);
  EXPECT_FALSE(debug_log_file().is_open());
  EXPECT_TRUE(log.contains("debug log could not open: "));
  log_sink("1\tINFO\tt\tm");  // off: must not write or crash
}

// Something other than a plain file in the log's place: switching on must neither block
// nor write into it, and leaves the log off with a warning.
struct OddLog {
  std::string name;
  std::function<void(const fs::path& path)> make;
  friend std::ostream& operator<<(std::ostream& out, const OddLog& c) { return out << c.name; }
};

class DebugLogInPlaceOf : public DebugLogTest, public ::testing::WithParamInterface<OddLog> {};

TEST_P(DebugLogInPlaceOf, StaysOffWithAWarningAndWithoutWaiting) {
  fs::create_directories(logs());
  GetParam().make(log_file());
  // A reader on the FIFO, so that an open for writing would go through at once (rather
  // than wait for one) and any line written would arrive here.
  const int reader = ::open(log_file().c_str(), O_RDONLY | O_NONBLOCK);
  testing::LogCapture log;
  set_debug_log(folders, true);
  EXPECT_FALSE(debug_log_file().is_open());
  EXPECT_EQ(log.messages(), std::vector<std::string>{"debug log could not open: lumiro.log is not a regular file"});
  log_sink("1\tINFO\tt\tm");
  if (reader >= 0) {
    char byte;
    // With no writer on the FIFO, read gives 0; with a writer that sent nothing, the non-blocking
    // read gives -1. Only a line that was really written would give 1. The null device also reads
    // as 0.
    EXPECT_LE(::read(reader, &byte, 1), 0);
    ::close(reader);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Things, DebugLogInPlaceOf,
    ::testing::Values(OddLog{"Fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
                      // A node like /dev/null of the test's own: a fault must not reach the system's.
                      OddLog{"LinkToNullDevice",
                             [](const fs::path& p) {
                               const fs::path node = p.parent_path().parent_path() / "null";
                               // Creating a device node needs special rights on Linux. The node
                               // goes beside the logs folder, and only the link to it takes the
                               // log file's place.
                               ASSERT_EQ(::mknod(node.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
                               fs::create_symlink(node, p);
                             }}),
    [](const auto& info) { return info.param.name; });

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  // Drops the file type and keeps the permission bits, with set-user-ID, set-group-ID and sticky,
  // so that a stray special bit would fail the comparison too.
  return info.st_mode & 07777;
}

TEST_F(DebugLogTest, TheFolderAndTheFileAreTheUsersAlone) {
  // Under this mask, folders and files made with the usual defaults would come out as 0755 and
  // 0644, so 0700 and 0600 show that the modes are narrowed on purpose. The mask belongs to the
  // whole process and is put back at the end.
  const mode_t old_mask = ::umask(022);
  set_debug_log(folders, true);
  EXPECT_EQ(mode_of(logs()), 0700u);
  EXPECT_EQ(mode_of(logs().parent_path()), 0700u);
  EXPECT_EQ(mode_of(log_file()), 0600u);
  set_debug_log(folders, false);
  // A log of an earlier version was open to everyone.
  ::chmod(logs().c_str(), 0755);
  ::chmod(log_file().c_str(), 0644);
  // Switching on must also narrow a folder and file that already exist, not just new ones.
  set_debug_log(folders, true);
  EXPECT_EQ(mode_of(logs()), 0700u);
  EXPECT_EQ(mode_of(log_file()), 0600u);
  ::umask(old_mask);
}

TEST_F(DebugLogTest, UnresolvableFolderNamesTheResolver) {
  struct Broken final : platform::Folders {
    Result<fs::path> roaming_data() const override { return fail(AppError::runtime("no home")); }
    Result<fs::path> local_data() const override { return fail(AppError::runtime("no home")); }
  } broken;
  testing::LogCapture log;
  set_debug_log(broken, true);
  // The warning is built in layers: the failed open, the missing log folder, then the resolver's
  // own words.
  EXPECT_TRUE(log.contains("debug log could not open: no log folder: no home"));
}

// The path must be absolute and end in the identifier and logs; a trailing slash does no harm. The
// form ending in ".." contains both names but leads to the folder above, so it is refused.
TEST(LogFolderSafety, OnlyAbsoluteIdentifierLogsFoldersAreDeletable) {
  EXPECT_TRUE(is_deletable_log_folder("/home/u/.local/share/app.tavrin.desk/logs"));
  EXPECT_TRUE(is_deletable_log_folder("/home/u/.local/share/app.tavrin.desk/logs/"));
  EXPECT_FALSE(is_deletable_log_folder("relative/app.tavrin.desk/logs"));
  EXPECT_FALSE(is_deletable_log_folder("/home/u"));
  EXPECT_FALSE(is_deletable_log_folder("/home/u/app.tavrin.desk/logs/.."));
  EXPECT_FALSE(is_deletable_log_folder("/"));
}

}  // namespace
}  // namespace tavrin::log_sinks
