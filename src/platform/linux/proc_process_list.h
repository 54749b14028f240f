#pragma once

#include <filesystem>

#include "platform/process_list.h"

namespace tavrin::platform::linux_desktop {

// The processes under /proc: each by its short name (comm) and the file name of its
// first argument (for a Windows program run through a compatibility layer, its .exe).
class ProcProcessList final : public ProcessList {
 public:
  explicit ProcProcessList(std::filesystem::path proc = "/proc") : proc_(std::move(proc)) {}
  Result<std::vector<std::vector<std::string>>> process_names() override;

 private:
  std::filesystem::path proc_;
};

}  // namespace tavrin::platform::linux_desktop
