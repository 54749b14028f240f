// Runs under tests/support/with-keyring: a private bus with an unlocked keyring.

#include "platform/linux/secret_service_store.h"

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include "token/session_token.h"

namespace tavrin::platform::linux_desktop {
namespace {

using namespace std::chrono_literals;

class SecretServiceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts with nothing stored.
    ASSERT_TRUE(token::store_session_token(store_, std::nullopt));
  }
  SecretServiceStore store_;
};

// The dereference takes the value out of the Result, so a missing entry is a successful read
// holding nullopt, not an error. Deleting what is not there succeeds too, which SetUp relies on.
TEST_F(SecretServiceStoreTest, NothingStoredReadsAsNull) {
  EXPECT_EQ(*token::session_token(store_), std::nullopt);
  EXPECT_TRUE(token::store_session_token(store_, std::nullopt));
}

TEST_F(SecretServiceStoreTest, StoreReadReplaceAndDelete) {
  ASSERT_TRUE(token::store_session_token(store_, "first.token"));
  EXPECT_EQ(*token::session_token(store_), "first.token");
  ASSERT_TRUE(token::store_session_token(store_, "second.token"));
  EXPECT_EQ(*token::session_token(store_), "second.token");
  // A fresh store sees the same entry: it lives in the keyring, not in this object.
  SecretServiceStore other;
  EXPECT_EQ(*token::session_token(other), "second.token");
  ASSERT_TRUE(token::store_session_token(store_, std::nullopt));
  EXPECT_EQ(*token::session_token(store_), std::nullopt);
}

// 4096 bytes are accepted and 4097 are not. An empty string is refused as a token, unlike nullopt,
// which deletes the entry; a space and a non-ASCII character are refused as well. The last read
// shows that a refused write leaves the stored token alone.
TEST_F(SecretServiceStoreTest, TheLongestTokenFitsAndAnInvalidOneLeavesTheOldInPlace) {
  std::string longest(4096, 'q');
  ASSERT_TRUE(token::store_session_token(store_, longest));
  EXPECT_EQ(*token::session_token(store_), longest);
  for (const std::string& bad : {std::string(4097, 'q'), std::string(), std::string("a b"), std::string("\xc3\xa9")}) {
    EXPECT_EQ(token::store_session_token(store_, bad).error(), AppError::runtime("that session token is not valid"));
  }
  EXPECT_EQ(*token::session_token(store_), longest);
}

// Runs with no service on the bus (with-keyring --service=none).
TEST(SecretServiceMissing, NoServiceOnTheBusIsUnavailableAtOnce) {
  // The long wait is what gives the time check at the end its meaning: finishing under 5000 ms
  // shows that the error did not come from running out the wait.
  SecretServiceStore missing({.wait = 5000ms});
  auto started = std::chrono::steady_clock::now();
  auto result = token::session_token(missing);
  ASSERT_FALSE(result);
  // A find result of 0 means the text begins with this prefix.
  EXPECT_EQ(result.error().payload().find("keychain unavailable: "), 0u) << result.error().payload();
  EXPECT_NE(result.error().payload().find("org.freedesktop.secrets"), std::string::npos) << result.error().payload();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5000ms);
}

// Runs with a service that owns the name but never answers (with-keyring --service=silent).
TEST(SecretServiceSilent, AServiceThatNeverAnswersIsUnavailableAfterTheWait) {
  // The wait set here reappears in the message, and both the write and the read have to give up
  // with it.
  SecretServiceStore hung({.wait = 300ms});
  EXPECT_EQ(token::store_session_token(hung, "token").error(),
            AppError::runtime("keychain unavailable: the keyring did not answer within 300 ms"));
  EXPECT_EQ(token::session_token(hung).error(),
            AppError::runtime("keychain unavailable: the keyring did not answer within 300 ms"));
}

// Locking cannot be undone without a prompt: this runs last (see the CMake file).
TEST(SecretServiceStoreLocked, ALockedKeyringIsUnavailableNotEmpty) {
  SecretServiceStore store;
  // With an entry known to exist, a later answer of "nothing stored" would be wrong, so the locked
  // state has to show up as an error.
  ASSERT_TRUE(token::store_session_token(store, "kept"));
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  ASSERT_NE(service, nullptr);
  SecretCollection* collection =
      secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
  ASSERT_NE(collection, nullptr);
  // A one-element list on the stack: the collection as data, with no next and no previous node. It
  // needs no g_list_free.
  GList objects{collection, nullptr, nullptr};
  // The return value is the number of objects locked, so 1 means that the default collection
  // really is locked.
  ASSERT_EQ(secret_service_lock_sync(service, &objects, nullptr, nullptr, &error), 1);
  // Both lookups handed over a reference, so both are released here. The collection stays locked
  // in the keyring service.
  g_object_unref(collection);
  g_object_unref(service);

  auto read = token::session_token(store);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), AppError::runtime("keychain unavailable: the keyring is locked"));
  EXPECT_EQ(token::store_session_token(store, "new").error(),
            AppError::runtime("keychain unavailable: the keyring is locked"));
}

}  // namespace
}  // namespace tavrin::platform::linux_desktop
