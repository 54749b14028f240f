#pragma once
// Folders that hold the user's own data (settings, history, logs, web storage) are
// readable by the user alone.

#include <filesystem>

#include "error/app_error.h"

namespace tavrin::platform {

// Creates `folder` and any missing parents with mode 0700. A `folder` that already
// exists, belongs to this user and is open to others loses the group's and others'
// rights (when that fails, a warning is logged once per folder and the folder is used as
// it is); its parents are left as they are. Fails (Runtime, the system's text) when a part
// cannot be made.
Result<void> create_private_folder(const std::filesystem::path& folder);

}  // namespace tavrin::platform
