/*
 * Gathers the profile and avatar of an account and merges them with the name answer into a
 * VerifiedUser. Each part comes from its cache or else from the hosts, and verify_user runs the
 * two fetches side by side only when neither is cached. A part that fails stays empty and does not
 * stop the other.
 */
#include "detect/verify.h"

#include <thread>
#include <utility>

#include "detect/host_request.h"
#include "detect/lookup_replies.h"
#include "platform/https_url.h"

namespace tavrin::detect {
namespace {

// Runs `look_up` on its own thread, or on the caller's when no thread can be started;
// the answer is empty when it throws.
template <class T>
class ParallelLookUp {
 public:
  template <class F>
  explicit ParallelLookUp(F look_up) {
    // Captures `this` and writes to answer_, so the object must stay where it is until the thread
    // has ended.
    auto body = [this, look_up = std::move(look_up)]() mutable {
      try {
        answer_ = look_up();
      } catch (...) {
        answer_.reset();
      }
    };
    // std::thread gets a copy of `body`, which leaves the original intact to run here if the start
    // fails.
    try {
      thread_ = std::thread(body);
    } catch (const std::system_error&) {
      body();
    }
  }
  // A copy would leave the running thread writing into the first object; declaring these also
  // rules out moves.
  ParallelLookUp(const ParallelLookUp&) = delete;
  ParallelLookUp& operator=(const ParallelLookUp&) = delete;
  // Destroying a joinable std::thread ends the program, and the look-up may use references into
  // the caller's frame, so the join must happen on every way out.
  ~ParallelLookUp() { wait(); }

  std::optional<T> take() {
    // The join has to come before answer_ is read: it is what makes the other thread's write
    // visible without a lock.
    wait();
    return std::move(answer_);
  }

 private:
  void wait() {
    if (thread_.joinable()) thread_.join();
  }

  std::optional<T> answer_;
  std::thread thread_;
};

// The look-up's answer, or none when it throws.
template <class F>
auto guarded(F look_up) -> decltype(look_up()) {
  try {
    return look_up();
  } catch (...) {
    return std::nullopt;
  }
}

// The overlay loads the picture from this address: anything but https (http, javascript:,
// data:) counts as no picture.
std::optional<std::string> avatar_of(const std::vector<Thumbnail>& thumbnails, std::uint64_t user_id) {
  // The first entry with this id decides: if it is Pending or its address is not https, later
  // entries for the same id are not tried.
  for (const Thumbnail& thumbnail : thumbnails) {
    if (thumbnail.target_id != user_id) continue;
    if (thumbnail.state == ThumbnailState::Completed && thumbnail.image_url &&
        platform::is_https_url(*thumbnail.image_url))
      return thumbnail.image_url;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<UserProfile> fetch_profile(LookupClient& client, std::uint64_t user_id) {
  // A cached empty value is an answer too: the profile is known to be missing, and no request is
  // sent.
  if (auto cached = client.profiles().get(user_id)) return *cached;
  const HostCall call{.method = platform::HttpMethod::Get,
                      .path = "/v1/users/" + std::to_string(user_id),
                      .query = {},
                      .json_body = {},
                      .label = profile_label};
  auto profile = ask_hosts_in_order(client.http(), client.hosts().users_in_mirror_order(), call, read_user_profile);
  if (profile) {
    client.profiles().insert(user_id, *profile, lifetimes::profile);
    return *profile;
  }
  // Only a 404 is remembered as a missing profile. Other failures say nothing about the account
  // and are left uncached, so the next call asks again.
  if (profile.error().is_status(404)) client.profiles().insert(user_id, std::nullopt, lifetimes::missing_profile);
  return std::nullopt;
}

std::optional<std::string> fetch_avatar(LookupClient& client, std::uint64_t user_id) {
  if (auto cached = client.avatars().get(user_id)) return *cached;
  const HostCall call{
      .method = platform::HttpMethod::Get,
      .path = std::string(avatar_path),
      .query = {{"userIds", std::to_string(user_id)}, {"size", "150x150"}, {"format", "Png"}, {"isCircular", "false"}},
      .json_body = {},
      .label = avatar_label};
  auto thumbnails =
      ask_hosts_in_order(client.http(), client.hosts().thumbnails_in_mirror_order(), call, read_thumbnails);
  // A failed request is not cached, but a decoded reply without a usable picture is, under the
  // missing_avatar lifetime.
  if (!thumbnails) return std::nullopt;
  auto avatar = avatar_of(*thumbnails, user_id);
  client.avatars().insert(user_id, avatar, avatar ? lifetimes::avatar : lifetimes::missing_avatar);
  return avatar;
}

Verification verify_user(LookupClient& client, std::uint64_t user_id) {
  // Starting a thread costs milliseconds on some systems: answer from the caches on this
  // thread where possible, and start a second thread only when both look-ups go out.
  auto cached_avatar = client.avatars().get(user_id);
  auto cached_profile = client.profiles().get(user_id);
  Verification verification;
  if (cached_avatar && cached_profile) {
    verification.avatar_url = std::move(*cached_avatar);
    verification.profile = std::move(*cached_profile);
    return verification;
  }
  // One part is cached, so the other is fetched on this thread; `guarded` turns an exception into
  // an empty part.
  if (cached_avatar) {
    verification.avatar_url = std::move(*cached_avatar);
    verification.profile = guarded([&] { return fetch_profile(client, user_id); });
    return verification;
  }
  if (cached_profile) {
    verification.profile = std::move(*cached_profile);
    verification.avatar_url = guarded([&] { return fetch_avatar(client, user_id); });
    return verification;
  }
  // From here until take(), both threads use `client`, including client.http(), so whatever the
  // two fetches share must allow use from two threads.
  ParallelLookUp<std::string> avatar([&] { return fetch_avatar(client, user_id); });
  verification.profile = guarded([&] { return fetch_profile(client, user_id); });
  verification.avatar_url = avatar.take();
  return verification;
}

VerifiedUser build_verified_user(const ResolvedUser& user, const Verification& verification) {
  VerifiedUser verified;
  verified.id = user.id;
  verified.name = user.name;
  verified.display_name = user.display_name ? *user.display_name : user.name;
  verified.has_verified_badge = user.has_verified_badge;
  verified.avatar_url = verification.avatar_url;
  // Without a profile, `created` stays empty and is_banned stays false, so false can also mean
  // that the ban state is unknown.
  if (verification.profile) {
    verified.created = verification.profile->created;
    verified.is_banned = verification.profile->is_banned;
  }
  return verified;
}

}  // namespace tavrin::detect
