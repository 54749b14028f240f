/*
 * Turns the manifest's body into an OfferedRelease, taking the version first and then this
 * platform's url and signature, and stops at the first problem with a message. Nothing here
 * compares versions or checks the signature.
 */
#include "updates/update_manifest.h"

#include <nlohmann/json.hpp>

namespace tavrin::updates {
namespace {

// The argument continues the sentence, so "has no version" becomes "the update manifest has no
// version".
tl::unexpected<std::string> invalid(std::string what) { return tl::unexpected("the update manifest " + what); }

}  // namespace

tl::expected<OfferedRelease, std::string> parse_update_manifest(std::string_view body, std::string_view platform) {
  // With exceptions off, malformed JSON comes back as a discarded value; the is_string checks
  // below keep get from throwing.
  auto manifest = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (manifest.is_discarded() || !manifest.is_object()) return invalid("is not a JSON object");
  auto version = manifest.find("version");
  if (version == manifest.end() || !version->is_string()) return invalid("has no version");
  OfferedRelease release;
  release.version_text = version->get<std::string>();
  auto parsed = parse_semantic_version(release.version_text);
  if (!parsed) return invalid("has an invalid version: " + parsed.error());
  release.version = *parsed;

  auto platforms = manifest.find("platforms");
  if (platforms == manifest.end() || !platforms->is_object()) return invalid("has no platforms");
  auto entry = platforms->find(platform);
  if (entry == platforms->end() || !entry->is_object()) return invalid("has no entry for " + std::string(platform));
  auto url = entry->find("url");
  auto signature = entry->find("signature");
  if (url == entry->end() || !url->is_string()) return invalid("entry for " + std::string(platform) + " has no url");
  if (signature == entry->end() || !signature->is_string()) {
    return invalid("entry for " + std::string(platform) + " has no signature");
  }
  release.url = url->get<std::string>();
  release.signature = signature->get<std::string>();
  if (!release.url.starts_with("https://")) return invalid("offers a download that is not https");
  return release;
}

}  // namespace tavrin::updates
