// How fast an update artefact is verified: prehashed ("ED") and legacy ("Ed") minisign
// signatures over a random artefact, fed in 64 KiB pieces as the installer reads it.
// Usage: update_verify [MEBIBYTES]   (default 64)

#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "updates/minisign.h"

using namespace tavrin::updates;

namespace {

MinisignSignature sign(SignatureAlgorithm algorithm, const std::vector<std::uint8_t>& data,
                       const unsigned char* secret_key, const KeyId& id) {
  MinisignSignature signature;
  signature.algorithm = algorithm;
  signature.key_id = id;
  signature.trusted_comment = "timestamp:0\tfile:bench";
  std::vector<std::uint8_t> message = data;
  if (algorithm == SignatureAlgorithm::Prehashed) {
    message.assign(crypto_generichash_BYTES_MAX, 0);
    crypto_generichash(message.data(), message.size(), data.data(), data.size(), nullptr, 0);
  }
  crypto_sign_detached(signature.signature.data(), nullptr, message.data(), message.size(), secret_key);
  std::vector<std::uint8_t> global(signature.signature.begin(), signature.signature.end());
  global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  crypto_sign_detached(signature.global_signature.data(), nullptr, global.data(), global.size(), secret_key);
  return signature;
}

}  // namespace

int main(int argc, char** argv) {
  if (sodium_init() < 0) return 1;
  const std::size_t mebibytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
  std::vector<std::uint8_t> data(mebibytes << 20);
  randombytes_buf(data.data(), data.size());

  MinisignPublicKey key;
  unsigned char secret_key[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(key.key.data(), secret_key);
  randombytes_buf(key.key_id.data(), key.key_id.size());

  for (auto [algorithm, name] : {std::pair{SignatureAlgorithm::Prehashed, "ED (BLAKE2b-512, streamed)"},
                                 std::pair{SignatureAlgorithm::Legacy, "Ed (whole artefact in memory)"}}) {
    auto signature = sign(algorithm, data, secret_key, key.key_id);
    auto started = std::chrono::steady_clock::now();
    MinisignVerifier verifier(key, signature);
    for (std::size_t at = 0; at < data.size(); at += 65536) {
      verifier.update({data.data() + at, std::min<std::size_t>(65536, data.size() - at)});
    }
    bool good = verifier.finish().has_value();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%-32s %zu MiB  %s  %.1f ms  %.0f MiB/s\n", name, mebibytes, good ? "verified" : "FAILED",
                seconds * 1000, mebibytes / seconds);
  }
  return 0;
}
