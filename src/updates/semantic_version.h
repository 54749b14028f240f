#pragma once
// Semantic versions (major.minor.patch, pre-release and build metadata) and the rule
// that decides whether a published release is offered.

#include <cstdint>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

namespace tavrin::updates {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;  // the identifiers after "-", joined by "."; empty when none
  std::string build;        // the identifiers after "+"; empty when none

  bool operator==(const SemanticVersion&) const = default;
};

// Strict SemVer 2.0.0; the failure names what is wrong.
tl::expected<SemanticVersion, std::string> parse_semantic_version(std::string_view text);

std::string to_string(const SemanticVersion& version);

// Any difference in any of the five parts offers the release, an older one included.
bool accept_any_other_version(const SemanticVersion& running, const SemanticVersion& published);

}  // namespace tavrin::updates
