#pragma once

#include <string>
#include <vector>

#include "error/app_error.h"

namespace tavrin::platform {

// The running processes, by name.
class ProcessList {
 public:
  virtual ~ProcessList() = default;
  // Reads the system's table anew. For each process, the names it goes by (its short
  // name and the file name of the program it was started as), as bytes.
  virtual Result<std::vector<std::vector<std::string>>> process_names() = 0;
};

}  // namespace tavrin::platform
