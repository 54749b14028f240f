#pragma once
// The two update commands: whether an update is offered, and downloading, verifying
// and installing it in place of the running program, then restarting.

#include <cstdint>
#include <optional>
#include <string>

#include "error/app_error.h"
#include "identity/identity.h"
#include "platform/https_fetcher.h"
#include "platform/program_image.h"
#include "updates/update_manifest.h"
#include "updates/update_progress.h"

namespace tavrin::updates {

struct UpdaterConfig {
  std::string manifest_url{identity::update_manifest_url};
  // A minisign public key, in any form parse_minisign_public_key reads.
  std::string public_key{identity::update_public_key};
  std::string platform{identity::update_platform};
  std::string running_version{identity::version};
  std::uint64_t max_manifest_bytes = 1u << 20;
  std::uint64_t max_download_bytes = 512ull << 20;
};

// The offered release, or nothing unless the published version is newer than the running one.
// Every failure is Runtime.
Result<std::optional<OfferedRelease>> find_offered_update(platform::HttpsFetcher& fetcher, const UpdaterConfig& config);

// check_update: the offered version's text, or nothing.
Result<std::optional<std::string>> check_update(platform::HttpsFetcher& fetcher, const UpdaterConfig& config);

enum class InstallOutcome {
  NothingOffered,
  // Only seen when the restart hands back control (a test double); the real restart
  // does not return.
  Restarted,
};

// install_update: downloads the artefact into a new file beside the program (nothing
// else is touched until its signature verifies), replaces the program with it and
// restarts. A signature that does not verify is UpdateRejected, every other failure
// Runtime; after a failure the installed program is unchanged. Only one install runs
// at a time in this process: a second one fails at once.
Result<InstallOutcome> install_update(platform::HttpsFetcher& fetcher, platform::ProgramImage& image,
                                      const UpdaterConfig& config, const ProgressSink& progress);

}  // namespace tavrin::updates
