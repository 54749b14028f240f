/*
 * Checks a cell that builds a shared service on first use and keeps it for later users. A failed
 * build leaves the cell empty, so the next user tries again, and a broken service can be forgotten
 * so that a new one is built. Users who arrive together must end up with the same single instance.
 */
#include "state/lazy_cell.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tavrin {
namespace {

// The number tells which build produced the object.
struct Service {
  int generation;
};

TEST(LazyCell, FailedBuildLeavesItEmptyAndTheNextUserTriesAgain) {
  LazyCell<Service> cell;
  int builds = 0;
  auto failing = [&]() -> Result<std::shared_ptr<Service>> {
    // Failed attempts count too, which is why the first service that gets built carries generation
    // 2.
    ++builds;
    return fail(AppError::model_missing("/models"));
  };
  auto built = cell.get_or_try_init(failing);
  ASSERT_FALSE(built);
  EXPECT_EQ(built.error(), AppError::model_missing("/models"));
  EXPECT_EQ(cell.peek(), nullptr);

  auto working = [&]() -> Result<std::shared_ptr<Service>> { return std::make_shared<Service>(Service{++builds}); };
  auto first = cell.get_or_try_init(working);
  ASSERT_TRUE(first);
  EXPECT_EQ((*first)->generation, 2);
  auto second = cell.get_or_try_init(working);
  EXPECT_EQ(*second, *first);  // kept: no third build
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(cell.peek(), *first);
}

TEST(LazyCell, ForgettingABrokenServiceEmptiesTheCellUnlessAnotherWasBuiltSince) {
  LazyCell<Service> cell;
  int builds = 0;
  auto build = [&]() -> Result<std::shared_ptr<Service>> { return std::make_shared<Service>(Service{++builds}); };
  // Holding this pointer keeps the old object alive, so the rebuilt one cannot get the same
  // address and be mistaken for it when the cell is told to forget again.
  const auto broken = *cell.get_or_try_init(build);
  cell.forget(broken);
  EXPECT_EQ(cell.peek(), nullptr);
  const auto rebuilt = *cell.get_or_try_init(build);
  EXPECT_EQ(rebuilt->generation, 2);
  // A second user that found the first one broken too comes late: the new one stays.
  cell.forget(broken);
  EXPECT_EQ(cell.peek(), rebuilt);
}

TEST(LazyCell, ConcurrentFirstUsersBuildOnce) {
  LazyCell<Service> cell;
  std::atomic<int> builds{0};
  std::vector<std::thread> users;
  // Sized in advance so that each thread writes its own slot, with no lock and no reallocation.
  std::vector<std::shared_ptr<Service>> seen(8);
  for (int i = 0; i < 8; ++i) {
    users.emplace_back([&, i] {
      auto got = cell.get_or_try_init([&]() -> Result<std::shared_ptr<Service>> {
        // Keeps the first build running long enough for the other threads to come in while the
        // cell is still empty.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return std::make_shared<Service>(Service{++builds});
      });
      seen[i] = *got;
    });
  }
  for (auto& user : users) user.join();
  EXPECT_EQ(builds.load(), 1);
  for (const auto& service : seen) EXPECT_EQ(service, seen[0]);
}

// The cell must work with a type that is only declared where the cell is declared.
struct Incomplete;
// Declares the cell while its type is still incomplete. Building and reading the value happen
// further down, after the definition.
struct Holder {
  LazyCell<Incomplete> cell;
};
struct Incomplete {
  int value = 7;
};

TEST(LazyCell, HoldsAForwardDeclaredType) {
  Holder holder;
  auto got = holder.cell.get_or_try_init(
      []() -> Result<std::shared_ptr<Incomplete>> { return std::make_shared<Incomplete>(); });
  EXPECT_EQ((*got)->value, 7);
}

}  // namespace
}  // namespace tavrin
