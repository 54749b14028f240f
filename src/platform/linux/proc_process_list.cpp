/*
 * Builds a table of process names from the numbered folders of a proc tree, one row for each
 * process with a name to show. A row holds the kernel's short name and, where it differs, the file
 * name from the command line.
 */
#include "platform/linux/proc_process_list.h"

#include <fstream>
#include <iterator>

namespace tavrin::platform::linux_desktop {
namespace {

std::string read_file(const std::filesystem::path& path) {
  // An unreadable file gives an empty string, so a process that ends during the listing merely
  // loses its names.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool all_digits(const std::string& name) {
  return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

Result<std::vector<std::vector<std::string>>> ProcProcessList::process_names() {
  std::error_code error;
  std::filesystem::directory_iterator entries(proc_, error);
  if (error) return fail(AppError::runtime("cannot list the processes: " + error.message()));
  std::vector<std::vector<std::string>> table;
  for (const auto& entry : entries) {
    std::string pid = entry.path().filename().string();
    if (!all_digits(pid)) continue;
    std::vector<std::string> names;
    std::string comm = read_file(entry.path() / "comm");
    if (!comm.empty() && comm.back() == '\n') comm.pop_back();
    if (!comm.empty()) names.push_back(comm);
    std::string cmdline = read_file(entry.path() / "cmdline");
    // Without a NUL, find gives npos and substr keeps the whole text.
    std::string first = cmdline.substr(0, cmdline.find('\0'));
    std::size_t slash = first.find_last_of("/\\");
    std::string program = slash == std::string::npos ? first : first.substr(slash + 1);
    // Linux cuts comm to 15 characters, so a longer program name appears in full only here.
    if (!program.empty() && program != comm) names.push_back(program);
    if (!names.empty()) table.push_back(std::move(names));
  }
  return table;
}

}  // namespace tavrin::platform::linux_desktop
