/*
 * Checks a bounded cache whose entries each carry their own lifetime. A manual clock is handed to
 * the cache, so expiry is tested to the nanosecond without sleeping; the threaded test alone runs
 * on the default clock. Values are optional, so a stored "missing" mark and an absent key are
 * different answers.
 */
#include "cache/ttl_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/manual_clock.h"

namespace tavrin::cache {
namespace {

using namespace std::chrono_literals;
using Cache = TtlCache<std::string, std::optional<int>>;

// The lifetime is half open: at 10s - 1ns the entry is still there, at 10s it is gone. The size of
// 0 shows that the failed lookup also removed the entry.
TEST(TtlCache, LiveUntilExpiryInstantThenAbsentAndRemoved) {
  testing::ManualClock clock;
  Cache cache(4, clock.as_clock());
  cache.insert("a", 7, 10s);
  clock.advance(10s - 1ns);
  EXPECT_EQ(cache.get("a"), std::optional<std::optional<int>>(7));
  clock.advance(1ns);  // expiry equal to now is expired
  EXPECT_EQ(cache.get("a"), std::nullopt);
  EXPECT_EQ(cache.size(), 0u);
}

// The outer optional says whether the key was found, the inner one whether it has a value. Callers
// must test the outer one first.
TEST(TtlCache, MissingMarkIsAHitDistinctFromAbsent) {
  testing::ManualClock clock;
  Cache cache(4, clock.as_clock());
  cache.insert("gone", std::nullopt, 300s);
  auto hit = cache.get("gone");
  ASSERT_TRUE(hit.has_value());
  EXPECT_FALSE(hit->has_value());
  EXPECT_FALSE(cache.get("never").has_value());
}

TEST(TtlCache, InsertReplacesSameKeyWithNewLifetime) {
  testing::ManualClock clock;
  Cache cache(4, clock.as_clock());
  cache.insert("a", 1, 10s);
  cache.insert("a", 2, 100s);
  clock.advance(50s);
  EXPECT_EQ(cache.get("a"), std::optional<std::optional<int>>(2));
  EXPECT_EQ(cache.size(), 1u);
}

// At 5s both old entries have expired, so the insert into the full cache removes the two of them,
// not just one, and leaves "young" and "new".
TEST(TtlCache, FullCacheDropsExpiredEntriesFirst) {
  testing::ManualClock clock;
  Cache cache(3, clock.as_clock());
  cache.insert("old1", 1, 5s);
  cache.insert("old2", 2, 5s);
  cache.insert("young", 3, 100s);
  clock.advance(5s);
  cache.insert("new", 4, 1s);
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_TRUE(cache.get("young").has_value());
  EXPECT_TRUE(cache.get("new").has_value());
}

// Eviction goes by the nearest expiry and not by age: "short" ends at 300s and is dropped,
// although "long" was inserted before it.
TEST(TtlCache, FullCacheWithoutExpiredEntriesDropsTheOneExpiringFirst) {
  testing::ManualClock clock;
  Cache cache(3, clock.as_clock());
  cache.insert("long", 1, 900s);
  cache.insert("short", 2, 300s);
  cache.insert("middle", 3, 600s);
  cache.insert("new", 4, 900s);
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_FALSE(cache.get("short").has_value());
  EXPECT_TRUE(cache.get("long").has_value());
  EXPECT_TRUE(cache.get("middle").has_value());
  EXPECT_TRUE(cache.get("new").has_value());
}

TEST(TtlCache, ConcurrentInsertsNeverExceedCapacity) {
  Cache cache(64);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&cache, t] {
      for (int i = 0; i < 2000; ++i) {
        // The factor 10000 keeps the key ranges of the threads apart, so the 8000 inserts are all
        // of distinct keys and press on the limit of 64.
        cache.insert(std::to_string(t * 10000 + i), i, std::chrono::seconds(1 + i % 7));
        cache.get(std::to_string(t * 10000 + i / 2));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_LE(cache.size(), 64u);
}

}  // namespace
}  // namespace tavrin::cache
