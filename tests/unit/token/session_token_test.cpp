/*
 * Checks which session tokens are accepted and how the commands read, replace and delete the
 * stored one. A table of cases goes through is_valid_session_token, while the command tests work
 * on an in-memory store. GoogleTest builds a new fixture for each test, so tokens and injected
 * failures do not carry over from one test to the next.
 */
#include "token/session_token.h"

#include <gtest/gtest.h>

#include "platform/fake/memory_credential_store.h"

namespace tavrin::token {
namespace {

struct RuleCase {
  std::string label;
  std::string token;
  bool valid;

  // GoogleTest finds this by argument-dependent lookup and prints the label when a case fails,
  // instead of the raw bytes of the struct.
  friend void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.label; }
};

class TokenRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(TokenRule, PrintableAsciiWithoutBlanksUpTo4096Bytes) {
  EXPECT_EQ(is_valid_session_token(GetParam().token), GetParam().valid);
}

// The Nul case gives the length 3 because a string built from the bare literal would end at the
// zero byte and become the valid token "a". The two longest cases pin the limit: 4096 bytes pass
// and 4097 do not.
INSTANTIATE_TEST_SUITE_P(Table, TokenRule,
                         ::testing::Values(RuleCase{"Typical", "eyJhbGciOi.J9-_~!", true}, RuleCase{"Empty", "", false},
                                           RuleCase{"Blank", "ab cd", false}, RuleCase{"Tab", "ab\tcd", false},
                                           RuleCase{"Delete", "ab\x7f", false},
                                           RuleCase{"NonAscii", "ab\xc3\xa9", false},
                                           RuleCase{"Nul", std::string("a\0b", 3), false},
                                           RuleCase{"AllPrintable", "!~", true},
                                           RuleCase{"Longest", std::string(4096, 'k'), true},
                                           RuleCase{"TooLong", std::string(4097, 'k'), false}),
                         [](const auto& info) { return info.param.label; });

class SessionTokenCommands : public ::testing::Test {
 protected:
  std::optional<std::string> stored() const { return store_.secret("jix-lumiro", "session"); }
  platform::fake::MemoryCredentialStore store_;
};

TEST_F(SessionTokenCommands, ReadStoreReplaceAndDelete) {
  // The outer result reports success and the inner optional reports presence, so a missing token
  // is a successful read.
  EXPECT_EQ(*session_token(store_), std::nullopt);
  // Deleting when nothing is stored also counts as success.
  EXPECT_TRUE(store_session_token(store_, std::nullopt));
  ASSERT_TRUE(store_session_token(store_, "first"));
  ASSERT_TRUE(store_session_token(store_, "second"));
  EXPECT_EQ(*session_token(store_), "second");
  EXPECT_EQ(stored(), "second");
  ASSERT_TRUE(store_session_token(store_, std::nullopt));
  EXPECT_EQ(*session_token(store_), std::nullopt);
}

TEST_F(SessionTokenCommands, AnInvalidTokenLeavesTheStoredOneAndIsRuntime) {
  ASSERT_TRUE(store_session_token(store_, "kept"));
  // An empty string is a refused token, not a request to delete; only nullopt deletes.
  for (const std::string& bad : {std::string(), std::string("a b"), std::string(4097, 'x')}) {
    auto result = store_session_token(store_, bad);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), AppError::runtime("that session token is not valid"));
    EXPECT_EQ(std::move(result.error()).to_page_error(), "Something went wrong. Try again. (E_RUNTIME)");
  }
  EXPECT_EQ(*session_token(store_), "kept");
}

TEST_F(SessionTokenCommands, StoreFailuresCarryTheirStep) {
  store_.failures.open = "no keyring";
  EXPECT_EQ(session_token(store_).error(), AppError::runtime("keychain unavailable: no keyring"));
  EXPECT_EQ(store_session_token(store_, "t").error(), AppError::runtime("keychain unavailable: no keyring"));
  // Assigning the whole struct also resets open, so the calls get past opening and reach the read,
  // write and remove failures.
  store_.failures = {.read = "bad read", .write = "bad write", .remove = "bad remove"};
  EXPECT_EQ(session_token(store_).error(), AppError::runtime("keychain read failed: bad read"));
  EXPECT_EQ(store_session_token(store_, "t").error(), AppError::runtime("keychain write failed: bad write"));
  // A failed removal is reported under the write step, with the removal's own detail.
  EXPECT_EQ(store_session_token(store_, std::nullopt).error(), AppError::runtime("keychain write failed: bad remove"));
}

}  // namespace
}  // namespace tavrin::token
