// How fast an update artefact is verified, and how much memory the verifier adds at its
// peak: prehashed ("ED") and legacy ("Ed") minisign signatures over a random artefact,
// fed in 64 KiB pieces as the installer reads it.
// Usage: update_verify [MEBIBYTES]   (default 64)

#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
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
  // No copy of the data: the peak measured below is the verifier's alone.
  std::vector<std::uint8_t> digest(crypto_generichash_BYTES_MAX);
  crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
  const auto& message = algorithm == SignatureAlgorithm::Prehashed ? digest : data;
  crypto_sign_detached(signature.signature.data(), nullptr, message.data(), message.size(), secret_key);
  std::vector<std::uint8_t> global(signature.signature.begin(), signature.signature.end());
  global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  crypto_sign_detached(signature.global_signature.data(), nullptr, global.data(), global.size(), secret_key);
  return signature;
}

// The process's peak resident memory in KiB since the last reset_peak().
long peak_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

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

  for (auto [algorithm, name] : {std::pair{SignatureAlgorithm::Prehashed, "ED (BLAKE2b-512)"},
                                 std::pair{SignatureAlgorithm::Legacy, "Ed (SHA-512 of R, A, data)"}}) {
    auto signature = sign(algorithm, data, secret_key, key.key_id);
    reset_peak();
    const long before = peak_kib();
    auto started = std::chrono::steady_clock::now();
    MinisignVerifier verifier(key, signature);
    for (std::size_t at = 0; at < data.size(); at += 65536) {
      verifier.update({data.data() + at, std::min<std::size_t>(65536, data.size() - at)});
    }
    bool good = verifier.finish().has_value();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const long added = peak_kib() - before;
    std::printf("%-28s %zu MiB  %s  %.1f ms  %.0f MiB/s  peak memory +%.1f MiB\n", name, mebibytes,
                good ? "verified" : "FAILED", seconds * 1000, mebibytes / seconds, added / 1024.0);
  }
  return 0;
}
