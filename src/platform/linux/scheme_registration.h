#pragma once
// Registers the program as the current user's handler of its link schemes: a desktop
// entry under $XDG_DATA_HOME/applications that starts the program with the link as its
// one argument, and the default-application line in $XDG_CONFIG_HOME/mimeapps.list.
// Written at every start, so a moved program keeps receiving its links.

#include <filesystem>
#include <string>
#include <vector>

#include "error/app_error.h"

namespace tavrin::platform::linux_desktop {

struct SchemeRegistration {
  std::string identifier;  // names the desktop entry file
  std::string product_name;
  std::filesystem::path executable;
  std::filesystem::path data_home;    // $XDG_DATA_HOME
  std::filesystem::path config_home;  // $XDG_CONFIG_HOME
};

// Registers the schemes in order; the first failure ends it.
Result<void> register_schemes(const SchemeRegistration& where, const std::vector<std::string>& schemes);

// The Exec= value for `executable`, quoted as desktop entries require.
std::string desktop_exec_line(const std::filesystem::path& executable);

// mimeapps.list content with `scheme`'s default set to `desktop_file`, keeping the rest.
std::string with_default_handler(std::string_view mimeapps, std::string_view scheme, std::string_view desktop_file);

}  // namespace tavrin::platform::linux_desktop
