#pragma once
// minisign public keys and signatures, and their verification (Ed25519 through
// libsodium). "Ed" signatures sign the data itself, "ED" signatures its BLAKE2b-512
// hash; both carry a trusted comment covered by a second, global signature.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tl/expected.hpp>
#include <vector>

namespace tavrin::updates {

using KeyId = std::array<std::uint8_t, 8>;

struct MinisignPublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

enum class SignatureAlgorithm { Legacy /* "Ed" */, Prehashed /* "ED" */ };

struct MinisignSignature {
  SignatureAlgorithm algorithm = SignatureAlgorithm::Prehashed;
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// Accepts the public-key file, its base64 form (one line of 152 characters), or the
// bare key line.
tl::expected<MinisignPublicKey, std::string> parse_minisign_public_key(std::string_view text);
// Accepts the signature file or its base64 form.
tl::expected<MinisignSignature, std::string> parse_minisign_signature(std::string_view text);

// The key id as minisign prints it: 16 upper-case hex digits.
std::string key_id_text(const KeyId& id);

// Whether `signature` was made with `key` at all, by its key id: known before any data.
tl::expected<void, std::string> check_key_id(const MinisignPublicKey& key, const MinisignSignature& signature);

// Feeds the signed data in pieces, keeping none of it; `finish` gives the verdict.
class MinisignVerifier {
 public:
  MinisignVerifier(MinisignPublicKey key, MinisignSignature signature);
  ~MinisignVerifier();
  MinisignVerifier(const MinisignVerifier&) = delete;
  MinisignVerifier& operator=(const MinisignVerifier&) = delete;

  void update(std::span<const std::uint8_t> data);
  // Fails with the reason: another key, a signature that does not verify, or a trusted
  // comment that does not verify.
  tl::expected<void, std::string> finish();

 private:
  struct HashState;
  MinisignPublicKey key_;
  MinisignSignature signature_;
  std::unique_ptr<HashState> hash_;
};

tl::expected<void, std::string> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                                                std::span<const std::uint8_t> data);

}  // namespace tavrin::updates
