#include "config/unloaded_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <mutex>

namespace tavrin::config {
namespace {

struct Marks {
  std::mutex mutex;
  std::map<std::filesystem::path, std::string> reasons;
};

Marks& marks() {
  static Marks instance;
  return instance;
}

// A link, a folder or anything else counts; so does a place the system will not say about.
bool something_at(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

}  // namespace

void mark_unloaded(const std::filesystem::path& file, std::string reason) {
  std::lock_guard lock(marks().mutex);
  marks().reasons.insert_or_assign(file, std::move(reason));
}

std::optional<std::string> unloaded_reason(const std::filesystem::path& file) {
  std::lock_guard lock(marks().mutex);
  auto found = marks().reasons.find(file);
  if (found == marks().reasons.end()) return std::nullopt;
  if (something_at(file)) return found->second;
  marks().reasons.erase(found);
  return std::nullopt;
}

}  // namespace tavrin::config
