#pragma once
// Window operations belong to the main thread. A call from another thread is posted
// there and waited for, in the order made; a call on the main thread runs at once.

#include <future>
#include <thread>
#include <type_traits>

#include "platform/window_host.h"

namespace tavrin::overlay {

class MainThreadCaller {
 public:
  // Made on the main thread.
  explicit MainThreadCaller(platform::WindowHost& host) : host_(host), main_(std::this_thread::get_id()) {}

  bool on_main_thread() const { return std::this_thread::get_id() == main_; }

  template <class Work>
  std::invoke_result_t<Work> call(Work&& work) {
    using Out = std::invoke_result_t<Work>;
    if (on_main_thread()) return work();
    auto promise = std::make_shared<std::promise<Out>>();
    auto future = promise->get_future();
    host_.post_to_main([promise, &work] {
      if constexpr (std::is_void_v<Out>) {
        work();
        promise->set_value();
      } else {
        promise->set_value(work());
      }
    });
    return future.get();
  }

  platform::WindowHost& host() { return host_; }

 private:
  platform::WindowHost& host_;
  std::thread::id main_;
};

}  // namespace tavrin::overlay
