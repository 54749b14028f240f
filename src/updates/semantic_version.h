#pragma once
// Semantic versions (major.minor.patch, pre-release and build metadata) and the rule
// that decides whether a published release is offered.

#include <compare>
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

// SemVer 2.0.0 precedence: the numbers, then the pre-release identifiers (a version
// without any comes after the same version with some); build metadata does not count.
std::strong_ordering precedence(const SemanticVersion& a, const SemanticVersion& b);

// Only a release that takes precedence over the running version is offered: an older
// one (even validly signed) would roll the program back to its old faults.
bool is_newer_release(const SemanticVersion& running, const SemanticVersion& published);

}  // namespace tavrin::updates
