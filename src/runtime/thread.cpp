/*
 * Starts named pthreads with an optional stack size and runs their bodies guarded. Both ways of
 * starting one fill a Start record and pass its address to the new thread, but differ in who owns
 * it. A detached thread takes the record over and frees it, while run_on_new_thread keeps it on
 * its own stack and joins before reading it.
 */
#include "runtime/thread.h"

#include <pthread.h>

#include <cstring>
#include <memory>

#include "runtime/panic.h"

namespace tavrin::runtime {
namespace {

struct Start {
  std::string name;
  std::function<void()> body;
  SourceLocation where;
  bool completed = false;
};

void* thread_main(void* raw) {
  auto* start = static_cast<Start*>(raw);
  name_current_thread(start->name);
  start->completed = run_guarded(start->body, start->where);
  return nullptr;
}

void* detached_main(void* raw) {
  std::unique_ptr<Start> start(static_cast<Start*>(raw));
  thread_main(start.get());
  return nullptr;
}

class ThreadAttributes {
 public:
  ThreadAttributes() { ::pthread_attr_init(&attr_); }
  ~ThreadAttributes() { ::pthread_attr_destroy(&attr_); }
  ThreadAttributes(const ThreadAttributes&) = delete;
  ThreadAttributes& operator=(const ThreadAttributes&) = delete;
  pthread_attr_t* get() { return &attr_; }

 private:
  pthread_attr_t attr_;
};

Result<void> start_thread(const ThreadSpec& spec, void* (*entry)(void*), void* arg, pthread_t& thread, bool detached) {
  ThreadAttributes attributes;
  if (spec.stack_size != 0) {
    // pthread calls return the error code rather than setting errno, so the text comes from rc.
    if (int rc = ::pthread_attr_setstacksize(attributes.get(), spec.stack_size); rc != 0) {
      return fail(AppError::runtime(std::string("thread stack size refused: ") + std::strerror(rc)));
    }
  }
  if (detached) ::pthread_attr_setdetachstate(attributes.get(), PTHREAD_CREATE_DETACHED);
  if (int rc = ::pthread_create(&thread, attributes.get(), entry, arg); rc != 0) {
    return fail(AppError::runtime(std::string("thread could not start: ") + std::strerror(rc)));
  }
  return {};
}

}  // namespace

void name_current_thread(const std::string& name) {
  // Linux refuses a name longer than 15 bytes outright, so it is cut first: "jix-blocking-100" is
  // kept as "jix-blocking-10".
  std::string kept = name.substr(0, 15);
  ::pthread_setname_np(::pthread_self(), kept.c_str());
}

Result<void> spawn_thread(ThreadSpec spec, std::function<void()> body, SourceLocation where) {
  auto start = std::make_unique<Start>(Start{spec.name, std::move(body), where});
  pthread_t thread;
  auto started = start_thread(spec, detached_main, start.get(), thread, /*detached=*/true);
  // On failure the unique_ptr still frees the record. On success the thread may already have
  // deleted it, so nothing here may read through the pointer; release only lets go of it.
  if (started) start.release();  // the thread owns it now
  return started;
}

Result<JoinedRun> run_on_new_thread(ThreadSpec spec, std::function<void()> body, SourceLocation where) {
  Start start{spec.name, std::move(body), where};
  pthread_t thread;
  if (auto started = start_thread(spec, thread_main, &start, thread, /*detached=*/false); !started) {
    return fail(started.error());
  }
  ::pthread_join(thread, nullptr);
  // A body that threw still gives a successful Result, with completed false. The join makes the
  // thread's write of completed visible here.
  return JoinedRun{start.completed};
}

}  // namespace tavrin::runtime
