#pragma once
// Everything a capture touches, built once by the set-up step and shared by the trigger
// and every job it starts (jobs run detached and keep the context alive).

#include <cstdint>
#include <functional>
#include <optional>

#include "detect/verified_user.h"
#include "error/app_error.h"
#include "ocr/candidate.h"
#include "pipeline/capture_flags.h"
#include "pipeline/capture_result.h"
#include "pipeline/capture_shell.h"
#include "pipeline/repeat_guard.h"
#include "runtime/blocking_pool.h"
#include "state/app_state.h"

namespace tavrin::pipeline {

// One complete reading at the cursor (the recognition pass).
using RecognizeAtCursor = std::function<Result<CaptureResult>(std::int32_t x, std::int32_t y)>;
// Merges a capture into the history, saves it and announces it.
using RecordHistory = std::function<void(const Candidate& chosen, const std::optional<VerifiedUser>& user)>;

struct CaptureContext {
  CaptureContext(AppState& state, CaptureShell& shell, runtime::BlockingPool& pool, RecognizeAtCursor recognize,
                 RecordHistory record_history, cache::MonotonicClock guard_clock = cache::system_monotonic_clock())
      : state(state),
        shell(shell),
        pool(pool),
        recognize(std::move(recognize)),
        record_history(std::move(record_history)),
        guard(std::move(guard_clock)) {}
  CaptureContext(const CaptureContext&) = delete;
  CaptureContext& operator=(const CaptureContext&) = delete;

  AppState& state;
  CaptureShell& shell;
  runtime::BlockingPool& pool;
  RecognizeAtCursor recognize;
  RecordHistory record_history;
  CaptureFlags flags;
  RepeatGuard guard;
};

}  // namespace tavrin::pipeline
