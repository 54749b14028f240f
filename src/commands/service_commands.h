#pragma once
// The commands of the system services: desktop notifications, updates, the session
// token and Discord presence.

#include <vector>

#include "commands/dispatcher.h"
#include "platform/credential_store.h"
#include "platform/desktop_notifier.h"
#include "platform/https_fetcher.h"
#include "platform/program_image.h"
#include "state/shared_states.h"
#include "updates/updater.h"

namespace tavrin::commands {

struct SystemServices {
  // Called on the main thread only.
  platform::DesktopNotifier& notifier;
  platform::HttpsFetcher& fetcher;
  platform::ProgramImage& program;
  platform::CredentialStore& credentials;
  updates::UpdaterConfig updater{};
};

// The presence commands need the Presence the set-up step made.
std::vector<CommandEntry> service_commands(SystemServices& services, const SetOnce<presence::Presence>& presence);

}  // namespace tavrin::commands
