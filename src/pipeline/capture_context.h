#pragma once
// Everything a capture touches, built once after the set-up step and shared by the
// trigger and every job it starts (jobs run detached and keep the context alive).

#include "history/history.h"
#include "pipeline/capture_desktop.h"
#include "pipeline/capture_flags.h"
#include "pipeline/recognition.h"
#include "pipeline/repeat_guard.h"
#include "runtime/blocking_pool.h"
#include "state/app_state.h"

namespace tavrin::pipeline {

struct CaptureContext {
  CaptureContext(AppState& state, CaptureDesktop desktop, runtime::BlockingPool& pool, Recognition& recognition,
                 History& history, cache::MonotonicClock guard_clock = cache::system_monotonic_clock())
      : state(state),
        desktop(desktop),
        pool(pool),
        recognition(recognition),
        history(history),
        guard(std::move(guard_clock)) {}
  CaptureContext(const CaptureContext&) = delete;
  CaptureContext& operator=(const CaptureContext&) = delete;

  AppState& state;
  CaptureDesktop desktop;
  runtime::BlockingPool& pool;
  Recognition& recognition;
  // Where a capture is kept when the keep-history setting is on.
  History& history;
  CaptureFlags flags;
  RepeatGuard guard;
};

}  // namespace tavrin::pipeline
