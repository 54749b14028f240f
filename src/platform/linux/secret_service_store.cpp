/*
 * Opens a keyring entry for a service and account pair, and reads, writes and removes its secret
 * with libsecret's blocking calls. SecretServiceStore::open connects, refuses a missing or locked
 * default collection, and hands the connection to a SecretServiceEntry. Each operation puts a
 * BoundedCall around its libsecret calls, whose watchdog thread cancels them when the wait runs
 * out. Failures come back as text; an entry with nothing stored reads as an empty optional, not as
 * a failure.
 */
#include "platform/linux/secret_service_store.h"

#include <libsecret/secret.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/linux/glib_handles.h"

namespace tavrin::platform::linux_desktop {
namespace {

// With SECRET_SCHEMA_NONE the schema's name takes part in matching, besides the two attributes, so
// changing the name would leave stored entries unfound. The null name ends the attribute list.
const SecretSchema& credential_schema() {
  static const SecretSchema schema = {
      "app.tavrin.desk.Credential",
      SECRET_SCHEMA_NONE,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return schema;
}

struct HashTableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using HashTablePtr = std::unique_ptr<GHashTable, HashTableUnref>;

struct SecretValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

// Cancels the call in progress when it takes longer than the wait; the blocking
// libsecret calls honour the cancellable and return at once.
class BoundedCall {
 public:
  explicit BoundedCall(std::chrono::milliseconds wait) : cancellable_(g_cancellable_new()) {
    watchdog_ = std::thread([this, wait] {
      std::unique_lock lock(mutex_);
      // The predicate guards against spurious wake-ups and against a call that finished before
      // this thread began to wait. timed_out_ is set under the mutex before the cancel, so
      // failure() finds it set once the cancelled call returns.
      if (!finished_changed_.wait_for(lock, wait, [this] { return finished_; })) {
        timed_out_ = true;
        g_cancellable_cancel(cancellable_.get());
      }
    });
  }
  ~BoundedCall() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    // The join keeps the members alive until the watchdog has left them; without the notify it
    // would last the rest of the wait.
    finished_changed_.notify_all();
    watchdog_.join();
  }
  BoundedCall(const BoundedCall&) = delete;
  BoundedCall& operator=(const BoundedCall&) = delete;

  GCancellable* cancellable() const { return cancellable_.get(); }
  // The text of a failed call: the time-out when the watchdog cancelled it.
  std::string failure(GError* raw, std::chrono::milliseconds wait) {
    GErrorPtr error(raw);
    std::lock_guard lock(mutex_);
    if (timed_out_) return "the keyring did not answer within " + std::to_string(wait.count()) + " ms";
    return error_text(error.get());
  }

 private:
  GObjectPtr<GCancellable> cancellable_;
  std::mutex mutex_;
  std::condition_variable finished_changed_;
  bool finished_ = false;
  bool timed_out_ = false;
  std::thread watchdog_;
};

class SecretServiceEntry final : public CredentialEntry {
 public:
  SecretServiceEntry(GObjectPtr<SecretService> service, std::string service_name, std::string account,
                     const SecretServiceStore::Options& options)
      : service_(std::move(service)),
        service_name_(std::move(service_name)),
        account_(std::move(account)),
        options_(options) {}

  tl::expected<std::optional<std::string>, std::string> read() override {
    BoundedCall call(options_.wait);
    GError* error = nullptr;
    SecretValuePtr value(secret_service_lookup_sync(service_.get(), &credential_schema(), attributes().get(),
                                                    call.cancellable(), &error));
    if (error) return tl::unexpected(call.failure(error, options_.wait));
    // Null without an error means that nothing is stored under these attributes.
    if (!value) return std::optional<std::string>{};
    gsize length = 0;
    const gchar* secret = secret_value_get(value.get(), &length);
    // The explicit length keeps zero bytes inside the secret.
    return std::optional<std::string>(std::string(secret, length));
  }

  tl::expected<void, std::string> write(std::string_view secret) override {
    BoundedCall call(options_.wait);
    SecretValuePtr value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
    GError* error = nullptr;
    // Storing under attributes that already match an item updates that item, so repeated writes
    // leave one.
    gboolean stored =
        secret_service_store_sync(service_.get(), &credential_schema(), attributes().get(), SECRET_COLLECTION_DEFAULT,
                                  options_.label.c_str(), value.get(), call.cancellable(), &error);
    if (!stored) return tl::unexpected(call.failure(error, options_.wait));
    return {};
  }

  tl::expected<void, std::string> remove() override {
    BoundedCall call(options_.wait);
    GError* error = nullptr;
    secret_service_clear_sync(service_.get(), &credential_schema(), attributes().get(), call.cancellable(), &error);
    // FALSE without an error means there was nothing to remove.
    if (error) return tl::unexpected(call.failure(error, options_.wait));
    return {};
  }

 private:
  // The table has no destroy functions and borrows the key literals and the entry's own strings.
  // That holds because each table is a temporary that lives until the blocking call it is passed
  // to returns.
  HashTablePtr attributes() const {
    HashTablePtr table(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(table.get(), const_cast<char*>("service"), const_cast<char*>(service_name_.c_str()));
    g_hash_table_insert(table.get(), const_cast<char*>("account"), const_cast<char*>(account_.c_str()));
    return table;
  }

  GObjectPtr<SecretService> service_;
  std::string service_name_;
  std::string account_;
  // Borrowed from the store that opened the entry, so that store must outlive it.
  const SecretServiceStore::Options& options_;
};

}  // namespace

tl::expected<std::unique_ptr<CredentialEntry>, std::string> SecretServiceStore::open(std::string_view service,
                                                                                     std::string_view account) {
  // One wait covers both steps below: with 5000 ms, a connection that takes 3000 ms leaves 2000 ms
  // for finding the collection.
  BoundedCall call(options_.wait);
  GError* error = nullptr;
  GObjectPtr<SecretService> secrets(
      secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, call.cancellable(), &error));
  if (!secrets) return tl::unexpected(call.failure(error, options_.wait));

  // A locked keyring answers every lookup with "nothing stored": refuse it here, so
  // that a locked keyring never looks like a signed-out user.
  GObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(
      secrets.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, call.cancellable(), &error));
  if (error) return tl::unexpected(call.failure(error, options_.wait));
  if (!collection) return tl::unexpected(std::string("the keyring has no default collection"));
  if (secret_collection_get_locked(collection.get())) return tl::unexpected(std::string("the keyring is locked"));
  return std::make_unique<SecretServiceEntry>(std::move(secrets), std::string(service), std::string(account), options_);
}

}  // namespace tavrin::platform::linux_desktop
