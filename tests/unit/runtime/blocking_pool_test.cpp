/*
 * Checks how the pool starts, reuses and ends threads, and how single named threads run. Tasks
 * that wait for each other on a latch show how many threads really run at once, since too few
 * would keep the latch from opening. Most tests end with a shutdown, which must let queued tasks
 * finish before the results are read.
 */
#include "runtime/blocking_pool.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <future>
#include <latch>
#include <thread>

#include "runtime/thread.h"
#include "support/log_capture.h"

namespace tavrin::runtime {
namespace {

using namespace std::chrono_literals;

std::string current_thread_name() {
  // Linux limits a thread name to 15 characters and the closing NUL.
  char name[16] = {};
  ::pthread_getname_np(::pthread_self(), name, sizeof name);
  return name;
}

TEST(BlockingPool, GrowsSoThatTasksWaitingForEachOtherAllFinish) {
  BlockingPool pool;
  constexpr int tasks = 8;
  std::latch all_running(tasks);
  std::atomic<int> finished = 0;
  for (int i = 0; i < tasks; ++i) {
    ASSERT_TRUE(pool.spawn([&] {
      all_running.arrive_and_wait();  // deadlocks unless every task has its own thread
      ++finished;
    }));
  }
  // The tasks use locals by reference, and finished is read right after this, so it may return
  // only when they have all run.
  pool.shutdown();
  EXPECT_EQ(finished, tasks);
}

// Tasks queued together while a few threads sit idle: each task still gets a thread of
// its own, not only as many as were idle (the rest would wait behind the first ones).
TEST(BlockingPool, TasksQueuedTogetherGetThreadsBeyondTheIdleOnes) {
  for (int idle : {1, 3}) {
    BlockingPool pool;
    std::latch warm(idle);
    // The tasks wait for each other, which forces the pool to have this many threads before the
    // real test begins.
    for (int i = 0; i < idle; ++i) ASSERT_TRUE(pool.spawn([&] { warm.arrive_and_wait(); }));
    warm.wait();
    std::this_thread::sleep_for(50ms);  // the warm threads go back to waiting for work
    constexpr int tasks = 8;
    std::latch all_running(tasks);
    std::atomic<int> met = 0;
    for (int i = 0; i < tasks; ++i) {
      ASSERT_TRUE(pool.spawn([&] {
        all_running.count_down();
        // With too few threads the first tasks give up after 2 s and are not counted, so the test
        // fails on the number instead of hanging.
        auto deadline = std::chrono::steady_clock::now() + 2s;
        while (!all_running.try_wait() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
        if (all_running.try_wait()) ++met;
      }));
    }
    pool.shutdown();
    EXPECT_EQ(met, tasks) << idle << " idle";
  }
}

TEST(BlockingPool, BeyondTheLimitTasksQueueAndStillRun) {
  BlockingPool pool({.thread_name = "jix-test", .max_threads = 2, .keep_alive = 1000ms});
  std::atomic<int> finished = 0;
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(pool.spawn([&] { ++finished; }));
  EXPECT_LE(pool.thread_count(), 2u);
  pool.shutdown();
  EXPECT_EQ(finished, 50);
}

TEST(BlockingPool, AThrowingTaskIsLoggedOnceAndTheThreadGoesOn) {
  testing::LogCapture capture;
  // With one thread allowed, the second task can run only if the pool still works after the throw.
  // The expected name is that of the pool's first thread.
  BlockingPool pool({.thread_name = "jix-test", .max_threads = 1, .keep_alive = 1000ms});
  std::promise<std::string> ran_on;
  ASSERT_TRUE(pool.spawn([] { throw std::runtime_error("bad frame"); }));
  ASSERT_TRUE(pool.spawn([&] { ran_on.set_value(current_thread_name()); }));
  EXPECT_EQ(ran_on.get_future().get(), "jix-test-1");
  pool.shutdown();
  int panics = 0;
  // Adds 1 for each line with the text, so a panic logged twice would be noticed.
  for (const auto& line : capture.lines()) panics += line.find("lumiro::panic\tpanicked at ") != std::string::npos;
  EXPECT_EQ(panics, 1);
}

TEST(BlockingPool, IdleThreadsEnd) {
  BlockingPool pool({.thread_name = "jix-test", .max_threads = 4, .keep_alive = 20ms});
  std::promise<void> done;
  ASSERT_TRUE(pool.spawn([&] { done.set_value(); }));
  done.get_future().get();
  // Polls for up to about 2 s, although the threads are due to end after 20 ms without work.
  for (int i = 0; i < 200 && pool.thread_count() > 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(pool.thread_count(), 0u);
  // And a later task starts a thread again.
  std::promise<void> again;
  ASSERT_TRUE(pool.spawn([&] { again.set_value(); }));
  again.get_future().get();
}

TEST(BlockingPool, RefusesTasksAfterShutdown) {
  BlockingPool pool;
  pool.shutdown();
  auto refused = pool.spawn([] {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), ErrorKind::Runtime);
}

TEST(Thread, NamedThreadWithTheRequestedStack) {
  std::string name;
  std::size_t stack = 0;
  // The results are read as soon as this returns, so it must wait until the body has ended.
  auto run = run_on_new_thread({"jix-config", 8 * 1024 * 1024}, [&] {
    name = current_thread_name();
    pthread_attr_t attr;
    ::pthread_getattr_np(::pthread_self(), &attr);
    ::pthread_attr_getstacksize(&attr, &stack);
    ::pthread_attr_destroy(&attr);
  });
  ASSERT_TRUE(run);
  EXPECT_TRUE(run->completed);
  EXPECT_EQ(name, "jix-config");
  // At least the requested size, since the system may give more.
  EXPECT_GE(stack, 8u * 1024 * 1024);
}

TEST(Thread, AThrowingBodyIsReportedAsNotCompleted) {
  testing::LogCapture capture;
  auto run = run_on_new_thread({"jix-x", 0}, [] { throw std::logic_error("x"); });
  ASSERT_TRUE(run);
  EXPECT_FALSE(run->completed);
  EXPECT_EQ(capture.lines().size(), 1u);
}

TEST(Thread, DetachedThreadRuns) {
  std::promise<std::string> name;
  // A detached thread cannot be joined, so the future is what waits for the body to run.
  ASSERT_TRUE(spawn_thread({"jix-presence", 0}, [&] { name.set_value(current_thread_name()); }));
  EXPECT_EQ(name.get_future().get(), "jix-presence");
}

}  // namespace
}  // namespace tavrin::runtime
