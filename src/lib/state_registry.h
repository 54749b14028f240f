#pragma once
// Shared states registered once at start-up and looked up by type everywhere else.

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace tavrin {

class StateRegistry {
 public:
  // Registers `state` under its type; a second registration of a type is refused.
  template <class T>
  bool manage(std::shared_ptr<T> state) {
    std::lock_guard lock(mutex_);
    return states_.emplace(std::type_index(typeid(T)), std::shared_ptr<void>(std::move(state))).second;
  }

  // The registered state of type T, or null before it is registered.
  template <class T>
  std::shared_ptr<T> get() const {
    std::lock_guard lock(mutex_);
    auto found = states_.find(std::type_index(typeid(T)));
    if (found == states_.end()) return nullptr;
    return std::static_pointer_cast<T>(found->second);
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace tavrin
