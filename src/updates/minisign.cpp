/*
 * Parses minisign keys and signatures and checks streamed data against them. Text is unwrapped
 * from its optional base64 form, split into lines and decoded into fixed-size fields. A verifier
 * then seeds a hash chosen by the signature's algorithm, takes the data through update, and gives
 * its verdict once in finish. There the key id is compared first, then the signature over the
 * data, then the one over the trusted comment.
 */
#include "updates/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

namespace tavrin::updates {
namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment:";
constexpr std::string_view trusted_prefix = "trusted comment: ";
constexpr std::string_view verification_failed = "The signature verification failed";

bool sodium_ready() {
  // The static local makes the initialisation run once, even with several threads. sodium_init
  // returns 1 when the library was already initialised, which also counts as ready.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// The casts matter: std::isspace is undefined for a negative char, which a byte above 0x7F can be.
std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
  text = trim(text);
  // Room for every full group of four characters plus one spare group: 56 characters reserve 45
  // bytes, and a key line fills 42 of them.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  // With no characters to ignore and no end pointer, the whole text must be padded standard
  // base64; a line break inside it fails the call. Empty text decodes to no bytes, which the
  // callers' size checks refuse.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

// The lines are views into `text`, so its owner must outlive them. A final newline adds no empty
// line, and a carriage return before a newline is dropped: "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The file text itself, or the text its base64 form decodes to.
std::string file_text(std::string_view text) {
  // Tested before decoding, so text that already starts with the comment line is returned as it
  // stands.
  if (trim(text).starts_with(untrusted_prefix)) return std::string(text);
  if (auto decoded = base64_decode(text)) return std::string(decoded->begin(), decoded->end());
  return std::string(text);
}

}  // namespace

// "ED" hashes the data with BLAKE2b-512 and signs the hash. "Ed" signs the data itself;
// Ed25519 reads the data only through SHA-512(R || A || data), so that hash is taken as
// the data streams and the verification equation is checked on it at the end.
struct MinisignVerifier::HashState {
  // Just one of the two states is initialised and used, as the signature's algorithm decides.
  crypto_generichash_state prehash;
  crypto_hash_sha512_state legacy;
};

std::string key_id_text(const KeyId& id) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  // Printed from the last byte to the first, since the id is stored little-endian: bytes 01 02 03
  // 04 05 06 07 08 read "0807060504030201".
  for (auto byte = id.rbegin(); byte != id.rend(); ++byte) text += {digits[*byte >> 4], digits[*byte & 15]};
  return text;
}

namespace {

std::string another_key_text(const MinisignPublicKey& key, const MinisignSignature& signature) {
  return "the update was signed with another key (" + key_id_text(signature.key_id) + ", expected " +
         key_id_text(key.key_id) + ")";
}

}  // namespace

tl::expected<void, std::string> check_key_id(const MinisignPublicKey& key, const MinisignSignature& signature) {
  // Matching ids only show which key is claimed; the proof comes from the signature checks in
  // finish.
  if (signature.key_id != key.key_id) return tl::unexpected(another_key_text(key, signature));
  return {};
}

tl::expected<MinisignPublicKey, std::string> parse_minisign_public_key(std::string_view text) {
  if (!sodium_ready()) return tl::unexpected(std::string("the cryptographic library could not start"));
  std::string file = file_text(text);
  auto lines = lines_of(file);
  std::string_view key_line = lines.size() >= 2 && lines[0].starts_with(untrusted_prefix) ? lines[1] : trim(file);
  auto bytes = base64_decode(key_line);
  // A decoded key is 42 bytes: a 2-byte marker, 8 of key id and 32 of Ed25519 key. The marker is
  // "Ed" for keys whichever algorithm the signature uses.
  if (!bytes || bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') {
    return tl::unexpected(std::string("the update public key is not a minisign public key"));
  }
  MinisignPublicKey key;
  std::copy_n(bytes->begin() + 2, 8, key.key_id.begin());
  std::copy_n(bytes->begin() + 10, 32, key.key.begin());
  return key;
}

tl::expected<MinisignSignature, std::string> parse_minisign_signature(std::string_view text) {
  if (!sodium_ready()) return tl::unexpected(std::string("the cryptographic library could not start"));
  const auto malformed = tl::unexpected(std::string("the update signature is not a minisign signature"));
  std::string file = file_text(text);
  auto lines = lines_of(file);
  // The order is fixed: untrusted comment, signature, trusted comment, global signature. Lines
  // after the fourth are ignored.
  if (lines.size() < 4 || !lines[0].starts_with(untrusted_prefix) || !lines[2].starts_with(trusted_prefix)) {
    return malformed;
  }
  auto signature_bytes = base64_decode(lines[1]);
  auto global_bytes = base64_decode(lines[3]);
  // 74 bytes are 2 of algorithm, 8 of key id and 64 of signature; the global signature is 64 bytes
  // with no header.
  if (!signature_bytes || signature_bytes->size() != 74 || !global_bytes || global_bytes->size() != 64)
    return malformed;

  MinisignSignature signature;
  std::string algorithm((*signature_bytes).begin(), (*signature_bytes).begin() + 2);
  if (algorithm == "Ed") {
    signature.algorithm = SignatureAlgorithm::Legacy;
  } else if (algorithm == "ED") {
    signature.algorithm = SignatureAlgorithm::Prehashed;
  } else {
    return tl::unexpected(std::string("the update signature uses an unknown algorithm"));
  }
  std::copy_n(signature_bytes->begin() + 2, 8, signature.key_id.begin());
  std::copy_n(signature_bytes->begin() + 10, 64, signature.signature.begin());
  // Kept without trimming, because the global signature covers these exact bytes; one changed
  // space would make it fail.
  signature.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
  std::copy_n(global_bytes->begin(), 64, signature.global_signature.begin());
  return signature;
}

MinisignVerifier::MinisignVerifier(MinisignPublicKey key, MinisignSignature signature)
    : key_(key), signature_(std::move(signature)), hash_(std::make_unique<HashState>()) {
  sodium_ready();
  if (signature_.algorithm == SignatureAlgorithm::Prehashed) {
    // No key is given, so this is the plain hash. The output length is part of BLAKE2b's
    // parameters and must be the same here and in finish.
    crypto_generichash_init(&hash_->prehash, nullptr, 0, crypto_generichash_BYTES_MAX);
  } else {
    crypto_hash_sha512_init(&hash_->legacy);
    // R is the first half of the signature. R and A must go in before any data, in this order, or
    // the hash is not the k of the equation.
    crypto_hash_sha512_update(&hash_->legacy, signature_.signature.data(), 32);   // R
    crypto_hash_sha512_update(&hash_->legacy, key_.key.data(), key_.key.size());  // A
  }
}

// Defined here because the unique_ptr can destroy HashState only where that type is complete.
MinisignVerifier::~MinisignVerifier() = default;

// How the data is cut into pieces does not change the result, but their order does. No piece may
// follow finish, which closes the hash.
void MinisignVerifier::update(std::span<const std::uint8_t> data) {
  if (signature_.algorithm == SignatureAlgorithm::Prehashed) {
    crypto_generichash_update(&hash_->prehash, data.data(), data.size());
  } else {
    crypto_hash_sha512_update(&hash_->legacy, data.data(), data.size());
  }
}

namespace {

// Ed25519 verification given k = SHA-512(R || A || message): S is below the group order,
// R and A are canonical points of the prime-order group, and [S]B = R + [k]A.
bool verify_ed25519_with_hash(const std::array<std::uint8_t, 64>& signature, const std::array<std::uint8_t, 32>& key,
                              const std::array<std::uint8_t, 64>& k_wide) {
  const std::uint8_t* r = signature.data();
  const std::uint8_t* s = signature.data() + 32;
  std::array<std::uint8_t, 64> s_wide{};
  std::copy_n(s, 32, s_wide.begin());
  std::array<std::uint8_t, 32> s_reduced{};
  // S passes only if reducing it modulo the group order leaves it unchanged. Otherwise S plus the
  // order would be a second valid signature for the same data.
  crypto_core_ed25519_scalar_reduce(s_reduced.data(), s_wide.data());
  if (sodium_memcmp(s_reduced.data(), s, 32) != 0) return false;
  if (!crypto_core_ed25519_is_valid_point(r) || !crypto_core_ed25519_is_valid_point(key.data())) return false;
  std::array<std::uint8_t, 32> k{};
  // The 64-byte hash is brought below the group order to serve as a scalar. The key was just
  // checked to lie in the prime-order group, so this does not change [k]A.
  crypto_core_ed25519_scalar_reduce(k.data(), k_wide.data());
  std::array<std::uint8_t, 32> s_b{}, k_a{}, sum{};
  // The noclamp forms use the scalars as they are; clamping would alter bits of S and k and break
  // the equation.
  if (crypto_scalarmult_ed25519_base_noclamp(s_b.data(), s) != 0) return false;
  if (crypto_scalarmult_ed25519_noclamp(k_a.data(), k.data(), key.data()) != 0) return false;
  if (crypto_core_ed25519_add(sum.data(), r, k_a.data()) != 0) return false;
  // Both sides are compared in their 32-byte encoded form.
  return sodium_memcmp(sum.data(), s_b.data(), 32) == 0;
}

}  // namespace

tl::expected<void, std::string> MinisignVerifier::finish() {
  // Comes first so that a different key is reported as such and not as a failed verification.
  if (auto same_key = check_key_id(key_, signature_); !same_key) return same_key;
  bool verified = false;
  if (signature_.algorithm == SignatureAlgorithm::Prehashed) {
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash_final(&hash_->prehash, digest.data(), digest.size());
    // The 64-byte digest is itself the message of an ordinary Ed25519 signature.
    verified =
        crypto_sign_verify_detached(signature_.signature.data(), digest.data(), digest.size(), key_.key.data()) == 0;
  } else {
    std::array<std::uint8_t, crypto_hash_sha512_BYTES> k_wide{};
    crypto_hash_sha512_final(&hash_->legacy, k_wide.data());
    verified = verify_ed25519_with_hash(signature_.signature, key_.key, k_wide);
  }
  if (!verified) return tl::unexpected(std::string(verification_failed));
  // The global signature covers the 64 signature bytes followed by the comment, so a trusted
  // comment cannot be moved to another signature. A comment of 20 bytes makes a message of 84.
  std::vector<std::uint8_t> global(signature_.signature.begin(), signature_.signature.end());
  global.insert(global.end(), signature_.trusted_comment.begin(), signature_.trusted_comment.end());
  if (crypto_sign_verify_detached(signature_.global_signature.data(), global.data(), global.size(), key_.key.data()) !=
      0) {
    return tl::unexpected(std::string("The trusted comment of the signature does not verify"));
  }
  return {};
}

tl::expected<void, std::string> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                                                std::span<const std::uint8_t> data) {
  // Takes the same path as streamed data, with everything in one piece.
  MinisignVerifier verifier(key, signature);
  verifier.update(data);
  return verifier.finish();
}

}  // namespace tavrin::updates
