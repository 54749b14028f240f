#pragma once
// The pool that runs blocking work off the main thread: capture jobs, model loads,
// credential-store access, command tasks. It starts a thread whenever a task finds no
// idle one (up to a limit, beyond which tasks wait in order), and an idle thread ends
// after a while. Every task runs guarded: an exception in one is logged as a panic and
// the thread goes on with the next task.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "error/app_error.h"
#include "runtime/source_location.h"

namespace tavrin::runtime {

class BlockingPool {
 public:
  struct Options {
    std::string thread_name = "jix-blocking";
    std::size_t max_threads = 64;
    std::chrono::milliseconds keep_alive{10'000};
  };

  BlockingPool();
  explicit BlockingPool(Options options);
  // Waits for queued and running tasks, then for every thread to end.
  ~BlockingPool();
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  // Queues `task`. Fails (and drops the task) only when no thread runs and none can be
  // started, or after shutdown.
  Result<void> spawn(std::function<void()> task, SourceLocation where = SourceLocation::current());

  // Refuses new tasks, finishes the queued ones and waits until every thread has ended.
  void shutdown();

  std::size_t thread_count() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

// The process-wide pool. It is never destroyed: the process ends without running its
// destructor while its threads may still be working.
BlockingPool& blocking_pool();

}  // namespace tavrin::runtime
