#pragma once
// Runs one window or clipboard operation on the main thread and waits for its answer.
// The shell's implementation of CaptureShell carries every operation of a capture job
// through this, over its one ordered queue, so the operations happen in the job's order.

#include <chrono>
#include <functional>
#include <future>
#include <memory>

#include "error/app_error.h"

namespace tavrin::pipeline {

// Hands work to the main thread's queue (first in, first out).
using PostToMain = std::function<void(std::function<void()>)>;

inline constexpr std::chrono::milliseconds main_thread_answer_limit{5000};

// The operation's result, or Runtime when the main thread does not answer within
// `limit` (the work may still run later; its answer is then dropped) or the operation
// throws.
template <class T>
Result<T> call_on_main_thread(const PostToMain& post, std::function<Result<T>()> work,
                              std::chrono::milliseconds limit = main_thread_answer_limit) {
  auto answer = std::make_shared<std::promise<Result<T>>>();
  std::future<Result<T>> future = answer->get_future();
  post([answer, work = std::move(work)] {
    try {
      answer->set_value(work());
    } catch (const std::exception& error) {
      answer->set_value(fail(AppError::runtime(error.what())));
    } catch (...) {
      answer->set_value(fail(AppError::runtime("a window operation failed")));
    }
  });
  if (future.wait_for(limit) != std::future_status::ready) {
    return fail(AppError::runtime("the main thread did not answer in time"));
  }
  return future.get();
}

}  // namespace tavrin::pipeline
