#pragma once
// The update manifest "/latest.json": the published version and, per platform, the
// download address and the minisign signature of the artefact.

#include <string>
#include <string_view>
#include <tl/expected.hpp>

#include "updates/semantic_version.h"

namespace tavrin::updates {

struct OfferedRelease {
  SemanticVersion version;
  std::string version_text;  // as the manifest writes it
  std::string url;           // https only
  std::string signature;     // as the manifest writes it (base64 of the signature file)
};

// Reads the manifest and this platform's entry; the failure says what is wrong.
tl::expected<OfferedRelease, std::string> parse_update_manifest(std::string_view body, std::string_view platform);

}  // namespace tavrin::updates
