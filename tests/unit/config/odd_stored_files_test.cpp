// Whatever lies on disk in place of settings.json, keybinds.json or history.json, the
// start-up load returns promptly with the defaults (or the file's value, when it can be
// read), says so in a warning and a notice, and loses nothing: the odd file is left as it
// is or set aside under a name of its own, and the next save does not destroy it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>

#include "config/keybinds_json.h"
#include "config/settings_json.h"
#include "config/store.h"
#include "history/history.h"
#include "history/history_json.h"
#include "json/json_text.h"
#include "log_sinks/log_ring.h"
#include "platform/fake/recording_event_emitter.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace tavrin::config {
namespace {

namespace fs = std::filesystem;

// In one read: some of the files are 16 MiB.
std::string read_file(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (error) return {};
  std::string text(static_cast<std::size_t>(size), '\0');
  std::ifstream(path, std::ios::binary).read(text.data(), static_cast<std::streamsize>(text.size()));
  return text;
}

void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// One of the three files: how the program loads it and saves it, and a value that is
// not the default.
struct StoredKind {
  std::string file_name;
  // The loaded value in the compact form.
  std::function<std::string(const platform::Folders&)> load;
  std::function<Result<void>(const platform::Folders&)> save;
  std::string sample;  // the pretty form of a value other than the default
  std::string loaded_default;
  std::string loaded_sample;
};

std::string compact(const nlohmann::ordered_json& value) { return json::compact_text(value).value(); }
std::string pretty(const nlohmann::ordered_json& value) { return json::pretty_text(value).value(); }

Settings sample_settings() {
  Settings settings = default_settings();
  settings.behaviour.ding_volume = 33;
  return settings;
}

Keybinds sample_keybinds() {
  Keybinds keybinds = default_keybinds();
  keybinds.capture[0].combo = "F8";
  return keybinds;
}

std::vector<HistoryEntry> sample_history() {
  HistoryEntry entry;
  entry.id = "playerone";
  entry.username = "PlayerOne";
  entry.score = 0.5f;
  entry.captures = 2;
  entry.first_seen = 1700000000;
  entry.last_seen = 1700000600;
  return {entry};
}

std::vector<StoredKind> stored_kinds() {
  return {
      {std::string(settings_file_name),
       [](const platform::Folders& f) {
         return compact(settings_to_json(load_or_default(f, settings_file_name, read_settings, default_settings())));
       },
       [](const platform::Folders& f) {
         return write_json_file(f, settings_file_name, settings_to_json(sample_settings()));
       },
       pretty(settings_to_json(sample_settings())), compact(settings_to_json(default_settings())),
       compact(settings_to_json(sample_settings()))},
      {std::string(keybinds_file_name),
       [](const platform::Folders& f) {
         return compact(keybinds_to_json(load_or_default(f, keybinds_file_name, read_keybinds, default_keybinds())));
       },
       [](const platform::Folders& f) {
         return write_json_file(f, keybinds_file_name, keybinds_to_json(sample_keybinds()));
       },
       pretty(keybinds_to_json(sample_keybinds())), compact(keybinds_to_json(default_keybinds())),
       compact(keybinds_to_json(sample_keybinds()))},
      {std::string(history_file_name),
       [](const platform::Folders& f) { return compact(history_entries_to_json(load_history(f))); },
       [](const platform::Folders& f) {
         return write_json_file(f, history_file_name, history_archive_to_json(sample_history()));
       },
       pretty(history_archive_to_json(sample_history())), "[]", compact(history_entries_to_json(sample_history()))},
  };
}

// What the program does with the odd file.
enum class Outcome {
  // Defaults, a warning "could not read <name>: ..." and a notice; the thing stays as it
  // is, and saves refuse to replace it.
  LeftAlone,
  // Defaults, a warning "<name> is unreadable (...)" and a notice; the bytes move to a
  // corrupt name of their own, and the next save writes a new file.
  SetAside,
  // The file's value, quietly.
  Read,
};

struct OddFile {
  std::string name;
  // Puts the odd thing at `path`; `sample` is a readable file's text, `limit` the size limit.
  std::function<void(const fs::path& path, const std::string& sample, std::uint64_t limit)> make;
  Outcome outcome;
  // For LeftAlone: the end of the warning.
  std::string reason;
  friend std::ostream& operator<<(std::ostream& out, const OddFile& c) { return out << c.name; }
};

// A device node like /dev/zero of the test's own, beside the configuration folder: a
// fault that replaced or moved the link's target must not reach the system's.
fs::path zero_device(const fs::path& stored_file) {
  const fs::path node = stored_file.parent_path().parent_path() / "zero";
  if (!fs::exists(node) && ::mknod(node.c_str(), S_IFCHR | 0666, ::makedev(1, 5)) != 0) {
    ADD_FAILURE() << "cannot make a device node: " << std::strerror(errno);
  }
  return node;
}

std::vector<OddFile> odd_files() {
  return {
      {"Fifo", [](const fs::path& p, const std::string&, std::uint64_t) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       Outcome::LeftAlone, "not a regular file"},
      {"Directory", [](const fs::path& p, const std::string&, std::uint64_t) { fs::create_directory(p); },
       Outcome::LeftAlone, "Is a directory"},
      {"LinkToZeroDevice",
       [](const fs::path& p, const std::string&, std::uint64_t) { fs::create_symlink(zero_device(p), p); },
       Outcome::LeftAlone, "not a regular file"},
      {"NulInside",
       [](const fs::path& p, const std::string& sample, std::uint64_t) {
         write_file(p, sample + std::string("\0garbage", 8));
       },
       Outcome::SetAside, ""},
      {"TrailingGarbage",
       [](const fs::path& p, const std::string& sample, std::uint64_t) { write_file(p, sample + " trailing garbage"); },
       Outcome::SetAside, ""},
      {"OverTheLimit",
       [](const fs::path& p, const std::string& sample, std::uint64_t limit) {
         write_file(p, sample + std::string(limit + 1 - sample.size(), ' '));
       },
       Outcome::SetAside, ""},
      {"AtTheLimit",
       [](const fs::path& p, const std::string& sample, std::uint64_t limit) {
         write_file(p, sample + std::string(limit - sample.size(), ' '));
       },
       Outcome::Read, ""},
      {"ByteOrderMark",
       [](const fs::path& p, const std::string& sample, std::uint64_t) { write_file(p, "\xEF\xBB\xBF" + sample); },
       Outcome::Read, ""},
      {"Empty", [](const fs::path& p, const std::string&, std::uint64_t) { write_file(p, ""); }, Outcome::SetAside, ""},
      {"Truncated",
       [](const fs::path& p, const std::string& sample, std::uint64_t) {
         write_file(p, sample.substr(0, sample.size() / 2));
       },
       Outcome::SetAside, ""},
  };
}

struct Case {
  StoredKind kind;
  OddFile odd;
  friend std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.kind.file_name << ", " << c.odd; }
};

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  std::string name = info.param.kind.file_name.substr(0, info.param.kind.file_name.find('.'));
  name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name + info.param.odd.name;
}

std::vector<Case> all_cases() {
  std::vector<Case> cases;
  for (const auto& kind : stored_kinds()) {
    for (const auto& odd : odd_files()) cases.push_back({kind, odd});
  }
  return cases;
}

// Runs the load; should it block (on a FIFO), a writer opening the FIFO sets it free
// after a while, so that the test fails instead of hanging.
std::string load_without_hanging(const StoredKind& kind, const platform::Folders& folders, const fs::path& path) {
  auto loading = std::async(std::launch::async, [&] { return kind.load(folders); });
  if (loading.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
    ADD_FAILURE() << "the load blocked on " << path;
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  }
  return loading.get();
}

fs::file_type type_of(const fs::path& path) { return fs::symlink_status(path).type(); }

class OddStoredFile : public ::testing::TestWithParam<Case> {
 protected:
  fs::path folder() const { return dir.path() / "roaming" / "app.tavrin.desk"; }

  testing::TempDir dir;
  platform::FixedFolders folders{dir.path() / "roaming", dir.path() / "local"};
};

TEST_P(OddStoredFile, LoadsPromptlyAndLosesNothing) {
  const StoredKind& kind = GetParam().kind;
  const OddFile& odd = GetParam().odd;
  fs::create_directories(folder());
  const fs::path path = folder() / kind.file_name;
  const fs::path earlier_aside = folder() / (kind.file_name + ".corrupt");
  write_file(earlier_aside, "set aside by an earlier start");
  odd.make(path, kind.sample, size_limit(kind.file_name));
  const auto type_before = type_of(path);
  const std::string bytes_before = type_before == fs::file_type::regular ? read_file(path) : "";

  std::vector<log_sinks::DiagnosticEntry> lines;
  std::string loaded;
  {
    testing::LogCapture log;
    loaded = load_without_hanging(kind, folders, path);
    for (const auto& line : log.lines()) lines.push_back(log_sinks::parse_log_line(line).value());
  }
  EXPECT_EQ(read_file(earlier_aside), "set aside by an earlier start");

  switch (odd.outcome) {
    case Outcome::Read:
      EXPECT_EQ(loaded, kind.loaded_sample);
      EXPECT_TRUE(lines.empty()) << lines.front().message;
      EXPECT_EQ(read_file(path), bytes_before);
      return;
    case Outcome::LeftAlone: {
      EXPECT_EQ(loaded, kind.loaded_default);
      ASSERT_EQ(lines.size(), 3u);
      EXPECT_EQ(lines[0].level, "WARN");
      EXPECT_EQ(lines[0].message, "could not read " + kind.file_name + ": " + odd.reason);
      EXPECT_EQ(lines[1].target, "notice");
      EXPECT_EQ(lines[1].message, kind.file_name + " couldn't be read, so Tavrin started from the defaults");
      EXPECT_EQ(lines[2].message,
                kind.file_name + " was not loaded, so it is kept as it is: saves of it are refused until it loads");
      EXPECT_EQ(type_of(path), type_before);
      EXPECT_FALSE(fs::exists(folder() / (kind.file_name + ".corrupt.1")));
      // A save must not put a file in its place either.
      auto saved = kind.save(folders);
      ASSERT_FALSE(saved);
      EXPECT_EQ(saved.error().payload(), odd.reason);
      EXPECT_EQ(type_of(path), type_before);
      if (type_before == fs::file_type::symlink) {
        EXPECT_EQ(type_of(fs::read_symlink(path)), fs::file_type::character);
      }
      return;
    }
    case Outcome::SetAside: {
      EXPECT_EQ(loaded, kind.loaded_default);
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(lines[0].target, "jix_lumiro_lib::config::store");
      EXPECT_EQ(lines[0].message.rfind(kind.file_name + " is unreadable (", 0), 0u) << lines[0].message;
      EXPECT_EQ(lines[1].target, "notice");
      EXPECT_EQ(lines[1].message, kind.file_name +
                                      " couldn't be read, so Tavrin started from the defaults (the file "
                                      "is kept as " +
                                      kind.file_name + ".corrupt.1)");
      EXPECT_FALSE(fs::exists(path));
      EXPECT_EQ(read_file(folder() / (kind.file_name + ".corrupt.1")), bytes_before);
      ASSERT_TRUE(kind.save(folders));
      EXPECT_EQ(read_file(path), kind.sample);
      EXPECT_EQ(read_file(folder() / (kind.file_name + ".corrupt.1")), bytes_before);
      return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, OddStoredFile, ::testing::ValuesIn(all_cases()), case_name);

}  // namespace
}  // namespace tavrin::config
