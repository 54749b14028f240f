#pragma once
// Named threads whose bodies run guarded (an escaping exception is logged as a panic).

#include <cstddef>
#include <functional>
#include <string>

#include "error/app_error.h"
#include "runtime/source_location.h"

namespace tavrin::runtime {

struct ThreadSpec {
  // Shown by the system (at most 15 bytes are kept); "jix-..." by convention.
  std::string name;
  // 0 keeps the system's default stack size.
  std::size_t stack_size = 0;
};

// Starts a detached thread; fails only when the system cannot start one.
Result<void> spawn_thread(ThreadSpec spec, std::function<void()> body,
                          SourceLocation where = SourceLocation::current());

// Runs `body` on a new thread and waits for it. Fails when the thread cannot be
// started; `completed` tells whether the body returned without throwing.
struct JoinedRun {
  bool completed = false;
};
Result<JoinedRun> run_on_new_thread(ThreadSpec spec, std::function<void()> body,
                                    SourceLocation where = SourceLocation::current());

// Names the calling thread.
void name_current_thread(const std::string& name);

}  // namespace tavrin::runtime
