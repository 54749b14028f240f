// The update manifest and the signature inside it come from the network. Parsing them
// must never crash, and no input may verify against a key nobody holds the secret of.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "identity/identity.h"
#include "updates/minisign.h"
#include "updates/update_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavrin::updates;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto release = parse_update_manifest(text, "linux-x86_64");
  if (release && !release->url.starts_with("https://")) std::abort();

  static const auto key = parse_minisign_public_key(tavrin::identity::update_public_key);
  if (!key) std::abort();
  (void)parse_minisign_public_key(text);
  // The first half is the signature text, the rest the signed data.
  auto signature = parse_minisign_signature(text.substr(0, size / 2));
  if (signature) {
    auto verdict = verify_minisign(*key, *signature, std::span<const std::uint8_t>(data + size / 2, size - size / 2));
    if (verdict) std::abort();
  }
  return 0;
}
