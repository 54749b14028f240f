#pragma once
// The commands of the settings screens, the capture side, the overlay page and the tray
// panel page, over the registered states.

#include <vector>

#include "commands/dispatcher.h"
#include "lib/app.h"

namespace tavrin::commands {

std::vector<CommandEntry> shell_feature_commands(App& app);

}  // namespace tavrin::commands
