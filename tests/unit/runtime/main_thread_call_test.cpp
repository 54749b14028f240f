/*
 * Checks how work is handed from one thread to a main thread and how its answer, or an error,
 * comes back to the caller. Several tests run a real second thread that drains a queue of posted
 * closures, while others pass a poster that merely stores the work, so that the 20 ms wait runs
 * out. A posted closure can outlive the call that made it, so the tests keep what it touches
 * alive. The poster holds a bare pointer to its loop, which therefore has to outlive the calls
 * made through it.
 */
#include "runtime/main_thread_call.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace tavrin::runtime {
namespace {

using namespace std::chrono_literals;

// A main thread with a first-in, first-out queue, as the desktop's event loop has.
class MainLoop {
 public:
  MainLoop() : thread_([this] { run(); }) {}
  // The flag is set under the mutex, so the loop cannot miss it between testing its condition and
  // going to sleep. Work already queued still runs before the join returns, because run() leaves
  // only on an empty queue.
  ~MainLoop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  PostToMain poster() {
    return [this](std::function<void()> work) {
      {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
      }
      wake_.notify_all();
    };
  }
  std::thread::id id() const { return thread_.get_id(); }

 private:
  // The lock is held except while a piece of work runs, so work may itself post to this loop
  // without a deadlock. Given the wait condition, an empty queue after waking means that stopping
  // was asked for.
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      auto work = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      work();
      lock.lock();
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  // Declared last because members are built in declaration order: the new thread enters run() at
  // once and uses the mutex, the queue and the flag.
  std::thread thread_;
};

TEST(CallOnMainThread, RunsOnTheMainThreadAndHandsTheAnswerBack) {
  MainLoop loop;
  auto answer = call_on_main_thread<std::thread::id>(
      loop.poster(), [] { return Result<std::thread::id>(std::this_thread::get_id()); });
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, loop.id());
  auto failed = call_on_main_thread<int>(loop.poster(), [] { return Result<int>(fail(AppError::runtime("hidden"))); });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().log_text(), "hidden");
}

TEST(CallOnMainThread, CallsFromSeveralJobsKeepEachJobsOrder) {
  MainLoop loop;
  std::mutex mutex;
  std::vector<std::pair<int, int>> done;
  std::vector<std::thread> jobs;
  for (int job = 0; job < 3; ++job) {
    jobs.emplace_back([&, job] {
      for (int step = 0; step < 20; ++step) {
        (void)call_on_main_thread<int>(loop.poster(), [&, job, step] {
          std::lock_guard lock(mutex);
          done.emplace_back(job, step);
          return Result<int>(step);
        });
      }
    });
  }
  for (auto& job : jobs) job.join();
  // next[job] is the step expected next from that job. Jobs may interleave freely, but each one
  // waits for its answer before posting again, so its own steps must read 0, 1, 2 and so on; 3
  // jobs of 20 steps make 60 entries.
  std::vector<int> next(3, 0);
  for (const auto& [job, step] : done) EXPECT_EQ(step, next[job]++);
  EXPECT_EQ(done.size(), 60u);
}

TEST(CallOnMainThread, ABlockedOrThrowingMainThreadGivesAnError) {
  std::function<void()> parked;
  bool ran = false;
  auto never_runs = call_on_main_thread<int>([&parked](std::function<void()> work) { parked = std::move(work); },
                                             [&ran] {
                                               ran = true;
                                               return Result<int>(1);
                                             },
                                             20ms);
  ASSERT_FALSE(never_runs);
  EXPECT_EQ(never_runs.error().log_text(), "the main thread did not answer in time");
  parked();  // running it late is harmless: the work is dropped
  EXPECT_FALSE(ran);

  MainLoop loop;
  auto thrown = call_on_main_thread<int>(loop.poster(), []() -> Result<int> { throw std::runtime_error("boom"); });
  ASSERT_FALSE(thrown);
  EXPECT_EQ(thrown.error().log_text(), "boom");
}

TEST(CallOnMainThread, StartedWorkIsWaitedForPastTheLimit) {
  MainLoop loop;
  auto slow = call_on_main_thread<int>(
      loop.poster(),
      [] {
        // The work starts well within the 20 ms limit and then takes three times as long. The
        // limit therefore bounds the wait for the start, not the running time, and the caller
        // still gets 7.
        std::this_thread::sleep_for(60ms);
        return Result<int>(7);
      },
      20ms);
  ASSERT_TRUE(slow);
  EXPECT_EQ(*slow, 7);
}

TEST(MainThreadCaller, RunsAtOnceOnItsOwnThreadAndPostsFromOthers) {
  std::vector<std::function<void()>> posted;
  MainThreadCaller main([&posted](std::function<void()> work) { posted.push_back(std::move(work)); }, 20ms);
  auto here = main.call([] { return Result<std::thread::id>(std::this_thread::get_id()); });
  ASSERT_TRUE(here);
  EXPECT_EQ(*here, std::this_thread::get_id());
  EXPECT_TRUE(posted.empty());

  // Starts as an error with a different text, so the check below proves that the call replaced it.
  Result<void> late = fail(AppError::runtime("unset"));
  // Nothing drains the posted list, so the call from this other thread gives up after 20 ms and
  // its one closure stays in the list.
  std::thread([&] { late = main.call([]() -> Result<void> { return {}; }); }).join();
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().log_text(), "the main thread did not answer in time");
  EXPECT_EQ(posted.size(), 1u);
}

}  // namespace
}  // namespace tavrin::runtime
