/*
 * Parses version text into numbers, pre-release and build, writes it back, and orders versions by
 * semantic versioning precedence. Parsing cuts the suffixes off from the right and checks their
 * identifiers before it reads the three numbers. The comparison relies on those checks:
 * identifiers are not empty, and numeric ones in a pre-release have no leading zeros.
 */
#include "updates/semantic_version.h"

#include <algorithm>
#include <charconv>
#include <tuple>
#include <vector>

namespace tavrin::updates {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_identifier_char(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'; }

tl::expected<std::uint64_t, std::string> parse_number(std::string_view part, std::string_view what) {
  std::uint64_t value = 0;
  if (part.empty()) return tl::unexpected("the " + std::string(what) + " number is missing");
  // A lone "0" is allowed, "01" is not.
  if (part.size() > 1 && part[0] == '0')
    return tl::unexpected("the " + std::string(what) + " number has a leading zero");
  auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  // from_chars stops at the first character that is no digit, so "1x" is caught by the end test. A
  // value past 64 bits, such as 18446744073709551616, sets the error and gets the same message.
  if (error != std::errc() || end != part.data() + part.size()) {
    return tl::unexpected("the " + std::string(what) + " number is not a number");
  }
  return value;
}

// Empty parts are kept, so callers can refuse them: "1..2" gives "1", "" and "2", and empty text
// gives one empty part.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

tl::expected<void, std::string> check_identifiers(std::string_view text, bool numeric_without_leading_zero) {
  for (auto identifier : split(text, '.')) {
    if (identifier.empty()) return tl::unexpected(std::string("an identifier is empty"));
    bool all_digits = true;
    for (char c : identifier) {
      if (!is_identifier_char(c))
        return tl::unexpected("\"" + std::string(identifier) + "\" is not a valid identifier");
      all_digits = all_digits && is_digit(c);
    }
    // The flag is set for pre-releases and not for builds: "rc.01" is refused, while "007" passes
    // as a build. "01a" passes in both, as it is not all digits.
    if (numeric_without_leading_zero && all_digits && identifier.size() > 1 && identifier[0] == '0') {
      return tl::unexpected("\"" + std::string(identifier) + "\" has a leading zero");
    }
  }
  return {};
}

bool is_numeric(std::string_view identifier) { return std::all_of(identifier.begin(), identifier.end(), is_digit); }

// Numeric identifiers compare as numbers (of any length: they have no leading zeros) and
// come before alphanumeric ones, which compare byte by byte.
std::strong_ordering identifier_precedence(std::string_view a, std::string_view b) {
  const bool a_numeric = is_numeric(a);
  const bool b_numeric = is_numeric(b);
  // The operands are swapped because true orders above false; this way the numeric identifier
  // comes out as the lesser.
  if (a_numeric != b_numeric) return b_numeric <=> a_numeric;
  // Without leading zeros the longer number is the larger, so 9 comes before 10 with no conversion
  // that could overflow.
  if (a_numeric && a.size() != b.size()) return a.size() <=> b.size();
  // For numbers of equal length, byte order is numeric order. In words, upper case comes before
  // lower: "Beta" precedes "alpha".
  return a.compare(b) <=> 0;
}

}  // namespace

tl::expected<SemanticVersion, std::string> parse_semantic_version(std::string_view text) {
  SemanticVersion version;
  std::string_view core = text;
  // The build is cut off first because it may hold a dash: in "1.2.3+a-b" the dash belongs to the
  // build and starts no pre-release.
  if (auto plus = core.find('+'); plus != std::string_view::npos) {
    version.build = std::string(core.substr(plus + 1));
    core = core.substr(0, plus);
    if (auto checked = check_identifiers(version.build, false); !checked) return tl::unexpected(checked.error());
  }
  // Only the first dash separates, so "1.2.3-rc-1" has the pre-release "rc-1".
  if (auto dash = core.find('-'); dash != std::string_view::npos) {
    version.pre_release = std::string(core.substr(dash + 1));
    core = core.substr(0, dash);
    if (auto checked = check_identifiers(version.pre_release, true); !checked) return tl::unexpected(checked.error());
  }
  auto numbers = split(core, '.');
  if (numbers.size() != 3) return tl::unexpected("\"" + std::string(text) + "\" is not major.minor.patch");
  auto major = parse_number(numbers[0], "major");
  if (!major) return tl::unexpected(major.error());
  auto minor = parse_number(numbers[1], "minor");
  if (!minor) return tl::unexpected(minor.error());
  auto patch = parse_number(numbers[2], "patch");
  if (!patch) return tl::unexpected(patch.error());
  version.major = *major, version.minor = *minor, version.patch = *patch;
  return version;
}

// Parsed text comes back unchanged, since leading zeros in the numbers and empty suffixes were
// refused.
std::string to_string(const SemanticVersion& version) {
  std::string text =
      std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch);
  if (!version.pre_release.empty()) text += "-" + version.pre_release;
  if (!version.build.empty()) text += "+" + version.build;
  return text;
}

// The build takes no part: 1.0.0+a and 1.0.0+b rank equal.
std::strong_ordering precedence(const SemanticVersion& a, const SemanticVersion& b) {
  if (auto order = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch); order != 0)
    return order;
  // A version with pre-release identifiers comes before the same version without them.
  if (a.pre_release.empty() || b.pre_release.empty()) return a.pre_release.empty() <=> b.pre_release.empty();
  auto left = split(a.pre_release, '.');
  auto right = split(b.pre_release, '.');
  for (std::size_t i = 0; i < left.size() && i < right.size(); ++i) {
    // The first differing pair decides, so rc.2 comes before rc.10.
    if (auto order = identifier_precedence(left[i], right[i]); order != 0) return order;
  }
  // When all shared identifiers are equal, the longer list ranks higher: alpha comes before
  // alpha.1.
  return left.size() <=> right.size();
}

bool is_newer_release(const SemanticVersion& running, const SemanticVersion& published) {
  // Strictly greater, so the same version or one differing only in its build is not newer. With
  // 1.2.0-rc.1 running, a published 1.2.0 is.
  return precedence(published, running) > 0;
}

}  // namespace tavrin::updates
