#pragma once
// What the command table is given: the configuration, the platform's services, the
// shared states from the set-up step, the desktop features and the system services.

#include "app_config/app_config.h"
#include "commands/desktop_controls.h"
#include "commands/service_commands.h"
#include "platform/folders.h"
#include "platform/url_opener.h"
#include "platform/window_host.h"
#include "state/shared_states.h"

namespace tavrin::commands {

struct CommandServices {
  const app_config::AppConfig& config;
  platform::WindowHost& windows;
  platform::UrlOpener& opener;
  const platform::Folders& folders;
  const SharedStates& states;
  DesktopControls& desktop;
  SystemServices& system;
};

}  // namespace tavrin::commands
