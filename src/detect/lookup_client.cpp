/*
 * Hands one clock to all three caches, so they share a time source; `http` must not be null, since
 * http() dereferences it.
 */
#include "detect/lookup_client.h"

namespace tavrin {

LookupClient::LookupClient(std::shared_ptr<platform::HttpsClient> http, detect::LookupHosts hosts,
                           cache::MonotonicClock clock)
    : names_(name_capacity, clock),
      avatars_(avatar_capacity, clock),
      profiles_(profile_capacity, clock),
      http_(std::move(http)),
      hosts_(std::move(hosts)) {}

}  // namespace tavrin
