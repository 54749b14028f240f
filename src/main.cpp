// The program's entry. The desktop shell is not wired yet: for now it reports where
// its files live and what it found there.

#include <iostream>

#include "diagnostics/debug_log.h"
#include "identity.h"
#include "platform/linux/xdg_folders.h"

int main() {
  using namespace tavrin;
  platform::linux_desktop::XdgFolders folders;
  std::cout << identity::product_name << " " << identity::version << "\n";
  if (auto config = folders.roaming_data()) std::cout << "settings folder: " << (*config / identity::app_identifier).string() << "\n";
  if (auto logs = diagnostics::log_folder(folders)) std::cout << "log folder: " << logs->string() << "\n";
  std::cout << "the desktop shell is not built yet; nothing else runs\n";
  return 0;
}
