#pragma once
// The shared states that the set-up step builds. Each is empty until that step has made
// it; commands that need one refuse to run before then.

#include <memory>
#include <mutex>

namespace tavrin {

class AppState;
class History;
namespace presence {
class Presence;
}

// A state set once at start-up and read from any thread afterwards.
template <class T>
class SetOnce {
 public:
  SetOnce() = default;
  SetOnce(const SetOnce&) = delete;
  SetOnce& operator=(const SetOnce&) = delete;

  // Keeps `value` unless one is held already; says whether it was kept.
  bool set(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    if (value_) return false;
    value_ = std::move(value);
    return true;
  }

  // The held state, or null before it is set.
  std::shared_ptr<T> get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<T> value_;
};

struct SharedStates {
  SetOnce<AppState> app;
  SetOnce<History> history;
  SetOnce<presence::Presence> presence;
};

}  // namespace tavrin
