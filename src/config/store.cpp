/*
 * Loads and saves the configuration files so that a failed load cannot lead to the user's file
 * being overwritten. A load that fails either moves the file aside, which frees its name, or marks
 * its path through hold_back. write_json_text looks for that mark before it creates anything, so
 * loading has to come before the first save. Both directions resolve links with link_target and
 * share size_limit, which keeps the writer from producing a file the reader would reject.
 */
#include "config/store.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "config/unloaded_files.h"
#include "diagnostics/log.h"
#include "identity/identity.h"
#include "json/json_text.h"
#include "platform/private_folder.h"

namespace tavrin::config {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view log_target = "jix_lumiro_lib::config::store";

// Numbers the temporary files of every save in this process, so names never collide.
std::atomic<std::uint64_t> temp_file_counter{0};

std::string system_text(int error) { return std::error_code(error, std::system_category()).message(); }

void notice_started_from_defaults(std::string_view file_name, const std::optional<fs::path>& kept_as) {
  std::string text = std::string(file_name) + " couldn't be read, so Tavrin started from the defaults";
  if (kept_as) text += " (the file is kept as " + kept_as->filename().string() + ")";
  diagnostics::notice(text);
}

// Where `file_name` lives even when the folder cannot be opened; none without a data folder.
std::optional<fs::path> config_file_path(const platform::Folders& folders, std::string_view file_name) {
  // Builds the path without creating the folder. It must have the same form as config_dir(folders)
  // / file_name, because write_json_text looks the mark up under that path.
  auto base = folders.roaming_data();
  if (!base) return std::nullopt;
  return *base / identity::app_identifier / file_name;
}

// The file was (or may have been) there and was not loaded: it is never replaced.
void hold_back(const platform::Folders& folders, std::string_view file_name, const std::string& reason) {
  auto path = config_file_path(folders, file_name);
  if (!path) return;
  mark_unloaded(*path, reason);
  diagnostics::warn(log_target, std::string(file_name) +
                                    " was not loaded, so it is kept as it is: saves of it are refused until it loads");
}

}  // namespace

std::uint64_t size_limit(std::string_view file_name) {
  if (file_name == history_file_name) return history_size_limit;
  if (file_name == keybinds_file_name) return keybinds_size_limit;
  // Names other than history and keybinds get the settings limit.
  return settings_size_limit;
}

// Creates the folder as a side effect, so even a first read leaves it on disk.
Result<fs::path> config_dir(const platform::Folders& folders) {
  auto base = folders.roaming_data();
  if (!base) return fail(std::move(base.error()));
  auto folder = *base / identity::app_identifier;
  if (auto made = platform::create_private_folder(folder); !made) return fail(std::move(made.error()));
  return folder;
}

std::optional<std::string> read_config_file(const platform::Folders& folders, std::string_view file_name) {
  auto folder = config_dir(folders);
  if (!folder) {
    const std::string reason = "the configuration folder could not be opened (" + folder.error().log_text() + ")";
    diagnostics::warn(log_target, "could not read " + std::string(file_name) + ": " + reason);
    hold_back(folders, file_name, reason);
    return std::nullopt;
  }
  FileRead read = read_stored_file(*folder / file_name, size_limit(file_name));
  switch (read.outcome) {
    // No mark is set here, so the next save is free to create the file.
    case FileRead::Outcome::Missing:
      return std::nullopt;
    case FileRead::Outcome::Read:
      return std::move(read.text);
    case FileRead::Outcome::Unreadable:
      diagnostics::warn(log_target, "could not read " + std::string(file_name) + ": " + read.reason);
      notice_started_from_defaults(file_name, std::nullopt);
      hold_back(folders, file_name, read.reason);
      return std::nullopt;
    // Unlike the unreadable case this is a plain file, so it can be renamed out of the way. A
    // settings.json of 1048577 bytes, one over 1 << 20, ends up here.
    case FileRead::Outcome::TooLarge:
      set_aside_unreadable(folders, file_name, AppError::runtime(read.reason));
      return std::nullopt;
  }
  return std::nullopt;
}

void set_aside_unreadable(const platform::Folders& folders, std::string_view file_name, const AppError& reason) {
  diagnostics::warn(log_target,
                    std::string(file_name) + " is unreadable (" + reason.log_text() + "), starting from defaults");
  // Stays empty when the folder cannot be opened, the links loop or the rename fails; each of
  // these ends in hold_back below.
  std::optional<fs::path> aside;
  if (auto folder = config_dir(folders)) {
    // Moves the file at the end of the links, not the link itself. The link then dangles, and the
    // next save creates a new file where it points.
    if (auto target = link_target(*folder / file_name)) aside = move_aside(*target);
  }
  notice_started_from_defaults(file_name, aside);
  if (!aside) hold_back(folders, file_name, "unreadable and could not be moved aside: " + reason.log_text());
}

void remove_stale_temp_files(const platform::Folders& folders, std::string_view file_name) {
  auto folder = config_dir(folders);
  if (!folder) return;
  remove_temp_files(*folder, file_name);
  auto target = link_target(*folder / file_name);
  // Saves through a link put their temporary files beside its target and under the target's name,
  // so that folder needs its own pass. Without a link both paths are equal and the first pass was
  // enough.
  if (target && *target != *folder / file_name) remove_temp_files(target->parent_path(), target->filename().string());
}

Result<void> write_json_file(const platform::Folders& folders, std::string_view file_name,
                             const nlohmann::ordered_json& value) {
  auto text = json::pretty_text(value);
  if (!text) return fail(std::move(text.error()));
  return write_json_text(folders, file_name, *text);
}

Result<void> write_json_text(const platform::Folders& folders, std::string_view file_name, std::string_view text) {
  auto folder = config_dir(folders);
  if (!folder) return fail(std::move(folder.error()));
  auto target = link_target(*folder / file_name);
  if (!target) return fail(std::move(target.error()));
  if (auto replaceable = check_replaceable(*target); !replaceable) return fail(std::move(replaceable.error()));
  // Looked up by the path in the configuration folder, not by the link's target, since hold_back
  // marks that path.
  if (auto reason = unloaded_reason(*folder / file_name)) {
    return fail(AppError::runtime(std::string(file_name) + " was not loaded, so it is not replaced (" + *reason + ")"));
  }
  // Its reader would set such a file aside at the next start.
  if (text.size() > size_limit(file_name)) {
    return fail(AppError::runtime(std::string(file_name) + " would be larger than " +
                                  std::to_string(size_limit(file_name)) + " bytes"));
  }

  // The temporary file goes beside the target because rename cannot move a file to another file
  // system.
  const fs::path target_folder = target->parent_path();
  // The counter is shared by all files: the first save uses 0, the next one 1, whichever file it
  // writes.
  const auto temp = target_folder / temp_file_name(target->filename().string(), temp_file_counter.fetch_add(1));
  int error = write_durably(temp, text);
  // The rename runs only after the bytes are flushed; the other way round, a crash could leave an
  // incomplete file under the real name. errno is copied at once, before unlink can change it.
  if (!error && ::rename(temp.c_str(), target->c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temp.c_str());
    return fail(AppError::runtime(system_text(error)));
  }
  // Runs after the rename it is meant to persist. It reports nothing back, so the save counts as
  // done either way.
  sync_folder(target_folder);
  return {};
}

}  // namespace tavrin::config
