#pragma once
// A shared service built on first use. The lock is held while the service is built, so
// a second user waits for that build and then finds the cell filled; a failed build
// leaves the cell empty and the next user tries again. T may be forward-declared.

#include <memory>
#include <mutex>
#include <utility>

#include "error/app_error.h"

namespace tavrin {

template <class T>
class LazyCell {
 public:
  LazyCell() = default;
  LazyCell(const LazyCell&) = delete;
  LazyCell& operator=(const LazyCell&) = delete;

  // Returns the held service, or runs `build` (returning Result<std::shared_ptr<T>>)
  // under the lock and keeps its value when it succeeds with a service.
  template <class Build>
  Result<std::shared_ptr<T>> get_or_try_init(Build&& build) {
    std::lock_guard lock(mutex_);
    if (value_) return value_;
    Result<std::shared_ptr<T>> built = std::forward<Build>(build)();
    if (built && *built) value_ = *built;
    return built;
  }

  // Empties the cell when it still holds `held` (a service found broken in use), so the
  // next user builds again; one another user built meanwhile stays.
  void forget(const std::shared_ptr<T>& held) {
    std::lock_guard lock(mutex_);
    if (value_ == held) value_.reset();
  }

  // The held service, or null. Waits while a build is running.
  std::shared_ptr<T> peek() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<T> value_;
};

}  // namespace tavrin
