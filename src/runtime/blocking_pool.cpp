/*
 * Runs queued tasks on threads that are started on demand and end when idle. spawn queues a task
 * and either wakes a waiting thread or starts one; each thread loops in worker, taking tasks from
 * the front. One mutex guards the queue, the counts and the stop flag, and is released while a
 * task runs.
 */
#include "runtime/blocking_pool.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "runtime/panic.h"
#include "runtime/thread.h"

namespace tavrin::runtime {

// Each thread's closure holds a shared_ptr to this, so a thread on its way out still has valid
// state after the pool object is gone.
struct BlockingPool::Shared {
  struct Task {
    std::function<void()> body;
    SourceLocation where;
  };

  Options options;
  std::mutex mutex;
  std::condition_variable work_ready;
  std::condition_variable all_ended;
  std::deque<Task> queue;
  std::size_t threads = 0;
  std::size_t idle = 0;
  std::size_t started_total = 0;
  bool stopping = false;

  void worker() {
    std::unique_lock lock(mutex);
    for (;;) {
      if (queue.empty()) {
        // Checked only with the queue empty, so tasks queued before the stop still run.
        if (stopping) break;
        ++idle;
        bool woke = work_ready.wait_for(lock, options.keep_alive, [&] { return !queue.empty() || stopping; });
        --idle;
        if (!woke) break;  // idle for too long
        continue;
      }
      Task task = std::move(queue.front());
      queue.pop_front();
      lock.unlock();
      run_guarded(task.body, task.where);
      task.body = nullptr;  // release captures outside the lock
      lock.lock();
    }
    --threads;
    if (threads == 0) all_ended.notify_all();
  }
};

BlockingPool::BlockingPool() : BlockingPool(Options{}) {}

BlockingPool::BlockingPool(Options options) : shared_(std::make_shared<Shared>()) {
  shared_->options = std::move(options);
  // With a limit of 0, spawn would queue tasks and never start a thread.
  if (shared_->options.max_threads == 0) shared_->options.max_threads = 1;
}

BlockingPool::~BlockingPool() { shutdown(); }

Result<void> BlockingPool::spawn(std::function<void()> task, SourceLocation where) {
  std::unique_lock lock(shared_->mutex);
  if (shared_->stopping) return fail(AppError::runtime("the blocking pool has shut down"));
  // The size compared below includes this task: with 1 idle thread and 1 task already waiting, 2
  // <= 1 fails and a thread is started, limit permitting.
  shared_->queue.push_back({std::move(task), where});
  // An idle thread counts until it wakes; tasks queued before then are already spoken
  // for, so a thread is started unless an idle one is left for this task too.
  if (shared_->queue.size() <= shared_->idle || shared_->threads >= shared_->options.max_threads) {
    shared_->work_ready.notify_one();
    return {};
  }
  std::string name = shared_->options.thread_name + "-" + std::to_string(++shared_->started_total);
  // Counted before the lock is released, so other callers see it against the limit and shutdown
  // waits for it.
  ++shared_->threads;
  lock.unlock();
  auto started = spawn_thread({name, 0}, [shared = shared_] { shared->worker(); });
  if (started) return {};
  lock.lock();
  --shared_->threads;
  if (shared_->threads > 0) return {};  // a running thread will pick the task up
  shared_->queue.pop_back();
  if (shared_->threads == 0) shared_->all_ended.notify_all();
  return fail(started.error());
}

void BlockingPool::shutdown() {
  std::unique_lock lock(shared_->mutex);
  shared_->stopping = true;
  shared_->work_ready.notify_all();
  // The threads are detached and cannot be joined, so the wait is on their count. A pool task must
  // not call this: its own thread would keep the count above zero.
  shared_->all_ended.wait(lock, [&] { return shared_->threads == 0; });
}

std::size_t BlockingPool::thread_count() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->threads;
}

BlockingPool& blocking_pool() {
  static BlockingPool* const pool = new BlockingPool();
  return *pool;
}

}  // namespace tavrin::runtime
