#pragma once
// Window and clipboard operations belong to the main thread. A call from another thread
// is posted to the main thread's queue (first in, first out, so calls keep their order)
// and waited for; a call made on the main thread runs at once.
//
// The wait is bounded: when the main thread has not started the work within the limit,
// the caller gets Runtime ("the main thread did not answer in time") and the work is
// dropped, never run later. Work that has started is waited for to its end, so it may
// refer to the caller's locals.

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

#include "error/app_error.h"

namespace tavrin::runtime {

// Hands work to the main thread's queue.
using PostToMain = std::function<void(std::function<void()>)>;

// A healthy main loop starts posted work within milliseconds; the longest thing it runs
// in between (building a web view) takes under a second. Only a main loop that stopped
// or hangs comes near this.
inline constexpr std::chrono::milliseconds main_thread_answer_limit{10000};

inline constexpr std::string_view main_thread_late_text = "the main thread did not answer in time";

// The operation's result; Runtime when the main thread does not start it within `limit`
// or when it throws.
template <class T>
Result<T> call_on_main_thread(const PostToMain& post, std::function<Result<T>()> work,
                              std::chrono::milliseconds limit = main_thread_answer_limit) {
  enum class Stage { Waiting, Running, Done, Dropped };
  struct Call {
    std::mutex mutex;
    std::condition_variable changed;
    Stage stage = Stage::Waiting;
    std::optional<Result<T>> answer;
  };
  auto call = std::make_shared<Call>();
  post([call, work = std::move(work)] {
    {
      std::lock_guard lock(call->mutex);
      if (call->stage == Stage::Dropped) return;
      call->stage = Stage::Running;
    }
    std::optional<Result<T>> answer;
    try {
      answer.emplace(work());
    } catch (const std::exception& error) {
      answer.emplace(fail(AppError::runtime(error.what())));
    } catch (...) {
      answer.emplace(fail(AppError::runtime("a window operation failed")));
    }
    {
      std::lock_guard lock(call->mutex);
      call->answer = std::move(answer);
      call->stage = Stage::Done;
    }
    call->changed.notify_all();
  });
  std::unique_lock lock(call->mutex);
  if (!call->changed.wait_for(lock, limit, [&] { return call->stage != Stage::Waiting; })) {
    call->stage = Stage::Dropped;
    return fail(AppError::runtime(std::string(main_thread_late_text)));
  }
  call->changed.wait(lock, [&] { return call->stage == Stage::Done; });
  return std::move(*call->answer);
}

// Calls onto the main thread it was made on.
class MainThreadCaller {
 public:
  // Made on the main thread.
  explicit MainThreadCaller(PostToMain post, std::chrono::milliseconds limit = main_thread_answer_limit)
      : post_(std::move(post)), limit_(limit), main_(std::this_thread::get_id()) {}

  bool on_main_thread() const { return std::this_thread::get_id() == main_; }

  // `work` returns a Result; its answer, or Runtime as call_on_main_thread says.
  template <class Work>
  std::invoke_result_t<Work&> call(Work&& work) {
    using Out = std::invoke_result_t<Work&>;
    static_assert(std::is_same_v<Out, Result<typename Out::value_type>>, "main-thread work returns a Result");
    if (on_main_thread()) return work();
    return call_on_main_thread<typename Out::value_type>(post_, std::function<Out()>(std::ref(work)), limit_);
  }

 private:
  PostToMain post_;
  std::chrono::milliseconds limit_;
  std::thread::id main_;
};

}  // namespace tavrin::runtime
