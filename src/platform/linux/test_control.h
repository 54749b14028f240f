#pragma once
// Test builds only: a Unix socket through which end-to-end tests drive the running
// program's pages (run a script in a window's page, ask whether it has loaded, read a
// window's geometry). One JSON request per line, one JSON answer per line. A release
// build does not contain it.

#include <filesystem>

#include "error/app_error.h"
#include "platform/linux/gtk_desktop.h"

namespace tavrin::platform::linux_desktop {

Result<void> start_test_control(GtkDesktop& desktop, const std::filesystem::path& socket_path);

}  // namespace tavrin::platform::linux_desktop
