/*
 * Checks minisign verification against signatures made at test time by the real tool. The fixture
 * writes an artefact to disk for the tool to sign and keeps the same bytes in memory for
 * verification. Its verify helper parses the key, then the signature, then checks the data, so a
 * test can compare the first error met. Further tables feed malformed signatures and keys straight
 * to the parsers.
 */
#include "updates/minisign.h"

#include <gtest/gtest.h>

#include <fstream>

#include "identity/identity.h"
#include "minisign_keys.h"
#include "support/case_text.h"

namespace tavrin::updates {
namespace {

using testing::MinisignKeys;

// The span only points into the text, so the string must outlive it.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class MinisignTest : public ::testing::Test {
 protected:
  // The temporary stream closes at the end of the statement, so the whole file is on disk before
  // minisign signs it.
  void SetUp() override { std::ofstream(artefact_, std::ios::binary) << artefact_bytes_; }

  tl::expected<void, std::string> verify(const std::string& public_key, const std::string& signature,
                                         const std::string& data) {
    auto key = parse_minisign_public_key(public_key);
    if (!key) return tl::unexpected(key.error());
    auto parsed = parse_minisign_signature(signature);
    if (!parsed) return tl::unexpected(parsed.error());
    return verify_minisign(*key, *parsed, bytes_of(data));
  }

  MinisignKeys keys_;
  testing::TempDir dir_;
  // Members are initialised in declaration order, so dir_ has to stay above this path.
  std::filesystem::path artefact_ = dir_.path() / "tavrin";
  std::string artefact_bytes_ = "#!/bin/sh\necho new version\n" + std::string(100000, 'x');
};

TEST_F(MinisignTest, GoodSignaturesOfBothKindsVerifyInEveryForm) {
  for (auto format : {MinisignKeys::Format::Prehashed, MinisignKeys::Format::Legacy}) {
    std::string signature = keys_.sign(artefact_, format);
    // The first call passes key and signature in base64, the second as the plain text of the
    // minisign files; both forms have to parse.
    EXPECT_TRUE(verify(keys_.public_key_base64(), testing::base64(signature), artefact_bytes_));
    EXPECT_TRUE(verify(testing::read_file(keys_.public_key_file()), signature, artefact_bytes_));
  }
}

TEST_F(MinisignTest, TheAlgorithmIsReadFromTheSignature) {
  EXPECT_EQ(parse_minisign_signature(keys_.sign(artefact_, MinisignKeys::Format::Legacy))->algorithm,
            SignatureAlgorithm::Legacy);
  EXPECT_EQ(parse_minisign_signature(keys_.sign(artefact_))->algorithm, SignatureAlgorithm::Prehashed);
}

TEST_F(MinisignTest, PiecewiseFeedingGivesTheSameVerdict) {
  auto key = parse_minisign_public_key(keys_.public_key_base64());
  for (auto format : {MinisignKeys::Format::Prehashed, MinisignKeys::Format::Legacy}) {
    MinisignVerifier verifier(*key, *parse_minisign_signature(keys_.sign(artefact_, format)));
    auto all = bytes_of(artefact_bytes_);
    // The artefact has 27 + 100000 = 100027 bytes, so this makes 24 pieces of 4096 and a last one
    // of 1723. The min keeps that last piece within the data.
    for (std::size_t at = 0; at < all.size(); at += 4096)
      verifier.update(all.subspan(at, std::min<std::size_t>(4096, all.size() - at)));
    EXPECT_TRUE(verifier.finish());
  }
}

TEST_F(MinisignTest, AnotherKeyIsRefusedByItsKeyId) {
  MinisignKeys other;
  auto result = verify(other.public_key_base64(), keys_.sign(artefact_), artefact_bytes_);
  ASSERT_FALSE(result);
  // The key id that follows differs for each generated pair, so only the start of the message is
  // compared.
  EXPECT_EQ(result.error().find("the update was signed with another key ("), 0u) << result.error();
}

TEST_F(MinisignTest, ATamperedFileFails) {
  for (auto format : {MinisignKeys::Format::Prehashed, MinisignKeys::Format::Legacy}) {
    std::string signature = keys_.sign(artefact_, format);
    std::string tampered = artefact_bytes_;
    // Byte 50 lies in the padding, which starts at 27, so one 'x' becomes 'y' and the length stays
    // the same. The second check below changes the length instead.
    tampered[50] ^= 1;
    EXPECT_EQ(verify(keys_.public_key_base64(), signature, tampered).error(), "The signature verification failed");
    EXPECT_EQ(verify(keys_.public_key_base64(), signature, artefact_bytes_ + "\n").error(),
              "The signature verification failed");
  }
}

// Each form's signature altered in R, in S, and with S + L (the same point, a form Ed25519
// refuses so that no second signature can be made from a first).
TEST_F(MinisignTest, AnAlteredSignatureFails) {
  // Stored with the least significant byte first, which is why the addition below can carry
  // upwards from index 0.
  static constexpr std::uint8_t group_order[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                                   0xa2, 0xde, 0xf9, 0xde, 0x14, 0,    0,    0,    0,    0,    0,
                                                   0,    0,    0,    0,    0,    0,    0,    0,    0,    0x10};
  auto key = parse_minisign_public_key(keys_.public_key_base64());
  for (auto format : {MinisignKeys::Format::Prehashed, MinisignKeys::Format::Legacy}) {
    const auto good = *parse_minisign_signature(keys_.sign(artefact_, format));
    ASSERT_TRUE(verify_minisign(*key, good, bytes_of(artefact_bytes_)));
    // Bytes 0 to 31 of the signature hold R and bytes 32 to 63 hold S, so index 3 alters R and
    // index 40 alters S.
    auto in_r = good, in_s = good, plus_order = good;
    in_r.signature[3] ^= 0x20;
    in_s.signature[40] ^= 0x01;
    unsigned carry = 0;
    // Adds the group order to S byte by byte. If the first byte of S is 0x20, then 0x20 + 0xed =
    // 0x10d, which stores 0x0d and carries 1. S is below the order, so the sum fits in 32 bytes
    // and no carry is left at the end.
    for (std::size_t i = 0; i < 32; ++i) {
      unsigned sum = plus_order.signature[32 + i] + group_order[i] + carry;
      plus_order.signature[32 + i] = static_cast<std::uint8_t>(sum);
      carry = sum >> 8;
    }
    for (const auto& altered : {in_r, in_s, plus_order}) {
      EXPECT_EQ(verify_minisign(*key, altered, bytes_of(artefact_bytes_)).error(), "The signature verification failed");
    }
  }
}

TEST_F(MinisignTest, ATamperedTrustedCommentFails) {
  std::string signature = keys_.sign(artefact_);
  // This is the start of the default trusted comment in MinisignKeys::sign; if that default
  // changes, the search text and the 20 characters replaced below must change with it.
  auto at = signature.find("timestamp:1700000000");
  ASSERT_NE(at, std::string::npos);
  // The artefact and its own signature stay intact, so the failure can only come from the second
  // signature, which covers the trusted comment.
  signature.replace(at, 20, "timestamp:1900000000");
  EXPECT_EQ(verify(keys_.public_key_base64(), signature, artefact_bytes_).error(),
            "The trusted comment of the signature does not verify");
}

struct MalformedCase {
  std::string text;
  std::string error;

  friend void PrintTo(const MalformedCase& c, std::ostream* out) { *out << tavrin::testing::case_text(c.text); }
};

class MalformedSignatures : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedSignatures, AreRefusedWithAReason) {
  auto parsed = parse_minisign_signature(GetParam().text);
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error(), GetParam().error);
}

const std::string not_minisign = "the update signature is not a minisign signature";

// A signature line must decode to 74 bytes: 2 for the algorithm, 8 for the key id and 64 for the
// signature. The case of 74 'a' bytes has the right length and so gets as far as the algorithm
// error. The one starting with "ED" passes that check too and fails on the missing trusted
// comment.
INSTANTIATE_TEST_SUITE_P(
    Table, MalformedSignatures,
    ::testing::Values(MalformedCase{"", not_minisign}, MalformedCase{"bm90IGEgc2lnbmF0dXJl", not_minisign},
                      MalformedCase{"untrusted comment: x\nRUQ=\ntrusted comment: t\nAAAA\n", not_minisign},
                      MalformedCase{"untrusted comment: x\n" + testing::base64(std::string(74, 'a')) +
                                        "\ntrusted comment: t\n" + testing::base64(std::string(64, 'g')) + "\n",
                                    "the update signature uses an unknown algorithm"},
                      MalformedCase{"untrusted comment: x\n" + testing::base64("ED" + std::string(72, 'a')) +
                                        "\nno trusted comment\n" + testing::base64(std::string(64, 'g')) + "\n",
                                    not_minisign}));

TEST(MinisignPublicKey, TheShippedKeyIsAMinisignKeyInItsBase64Form) {
  EXPECT_EQ(identity::update_public_key.size(), 152u);
  auto key = parse_minisign_public_key(identity::update_public_key);
  ASSERT_TRUE(key) << key.error();
  // Pins the identity of the shipped key, so replacing the key means changing this id as well.
  EXPECT_EQ(key_id_text(key->key_id), "89227E6EC4430C01");
}

TEST(MinisignPublicKey, GarbageIsRefused) {
  for (std::string text : {"", "RWQ=", "dW50cnVzdGVkIGNvbW1lbnQ6IHgKUldRPQo=", "untrusted comment: x\n!!!\n"}) {
    EXPECT_EQ(parse_minisign_public_key(text).error(), "the update public key is not a minisign public key") << text;
  }
}

}  // namespace
}  // namespace tavrin::updates
